# The configure-time check of the private toolkit part, run on Qt releases it was not written for
# (faked): each says one clear line and leaves the part out, or refuses when asked to; only the
# release it was written for, with its private headers, builds it.
#   cmake -DSOURCE_DIR=... -P PrivateToolkitCheckTest.cmake
include("${SOURCE_DIR}/cmake/PrivateToolkit.cmake")
set(written "${TRIVOLAN_PRIVATE_TOOLKIT_QT_VERSION}")
string(REPLACE "." "\\." written_re "${written}")

# Each case: found version | private headers | required | exit status 0 | what the output holds (a
# regular expression, "." where the line has a semicolon, which would split the case).
set(cases
  "${written}|TRUE|OFF|TRUE|usable: TRUE"
  "${written}|TRUE|ON|TRUE|usable: TRUE"
  "6.5.0|TRUE|OFF|TRUE|Private toolkit part left out: Qt 6\\.5\\.0 was found, and the accessibility bridge's start is written for Qt ${written_re}'s private interface only. the program is built without it and starts all the same"
  "6.4.3|TRUE|OFF|TRUE|usable: FALSE"
  "6.4.1|TRUE|ON|FALSE|Private toolkit part refused: Qt 6\\.4\\.1 was found, and the accessibility bridge's start is written for Qt ${written_re}'s private interface only. build with Qt ${written_re}"
  "${written}|FALSE|OFF|TRUE|Private toolkit part left out: Qt ${written_re}'s private headers are missing \\(Debian: qt6-base-private-dev\\)"
  "${written}|FALSE|ON|FALSE|Private toolkit part refused: Qt ${written_re}'s private headers are missing")

set(failures "")
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 found)
  list(GET fields 1 headers)
  list(GET fields 2 required)
  list(GET fields 3 succeeds)
  list(GET fields 4 expected)
  execute_process(
    COMMAND "${CMAKE_COMMAND}" -DSOURCE_DIR=${SOURCE_DIR} -DFOUND=${found} -DHEADERS=${headers}
            -DREQUIRED=${required} -P "${CMAKE_CURRENT_LIST_DIR}/PrivateToolkitCase.cmake"
    OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
  string(REGEX REPLACE "[ \t\r\n]+" " " said "${out}${err}")
  set(what "Qt ${found}, headers ${headers}, required ${required}")
  if(succeeds AND NOT status EQUAL 0)
    string(APPEND failures "${what}: the configure was refused: ${said}\n")
  elseif(NOT succeeds AND status EQUAL 0)
    string(APPEND failures "${what}: the configure went on: ${said}\n")
  endif()
  if(NOT said MATCHES "${expected}")
    string(APPEND failures "${what}: expected \"${expected}\" in: ${said}\n")
  endif()
endforeach()
if(failures)
  message(FATAL_ERROR "${failures}")
endif()
