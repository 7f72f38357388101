# The accessibility bridge's start (platform/kit/accessibility) calls into Qt's private interface,
# which changes from one Qt release to the next without notice. It is built only against the Qt
# release it was written and checked for, with that release's private headers
# (qt6-base-private-dev); on any other, the program is built and starts without it, and
# TRIVOLAN_REQUIRE_PRIVATE_TOOLKIT=ON makes the configure refuse instead.

# The Qt release whose private interface the bridge's start was written for.
set(TRIVOLAN_PRIVATE_TOOLKIT_QT_VERSION "6.4.2")

# Sets result_var to TRUE when the private part can be built: the Qt found (found_version) is
# written_for exactly and its private headers are there (has_private_headers). Otherwise FALSE,
# with one line that says why and what is left out, a refusal when `required`.
function(trivolan_private_toolkit_usable found_version written_for has_private_headers required result_var)
  set(why "")
  if(NOT found_version VERSION_EQUAL written_for)
    set(why "Qt ${found_version} was found, and the accessibility bridge's start is written for Qt ${written_for}'s private interface only")
  elseif(NOT has_private_headers)
    set(why "Qt ${found_version}'s private headers are missing (Debian: qt6-base-private-dev)")
  endif()
  if(why STREQUAL "")
    set(${result_var} TRUE PARENT_SCOPE)
    return()
  endif()
  if(required)
    message(FATAL_ERROR "Private toolkit part refused: ${why}; build with Qt ${written_for} or without TRIVOLAN_REQUIRE_PRIVATE_TOOLKIT.")
  endif()
  message(WARNING "Private toolkit part left out: ${why}; the program is built without it and starts all the same, but a screen reader may not reach it.")
  set(${result_var} FALSE PARENT_SCOPE)
endfunction()

# Whether a Qt6::GuiPrivate target names the header the bridge's start includes.
function(trivolan_private_toolkit_headers result_var)
  set(found FALSE)
  if(TARGET Qt6::GuiPrivate)
    get_target_property(dirs Qt6::GuiPrivate INTERFACE_INCLUDE_DIRECTORIES)
    foreach(dir IN LISTS dirs)
      if(EXISTS "${dir}/private/qspiaccessiblebridge_p.h")
        set(found TRUE)
      endif()
    endforeach()
  endif()
  set(${result_var} ${found} PARENT_SCOPE)
endfunction()
