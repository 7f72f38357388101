# The tone setting is built with the record library's functions.
target_link_libraries(${BENCH_TARGET} PRIVATE smcommon)
