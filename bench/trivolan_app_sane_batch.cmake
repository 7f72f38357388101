# The SANE batch runs the real program offscreen (Qt Widgets) on SANE's test device; its baseline is
# scanimage (sane-utils).
find_package(Qt6 REQUIRED COMPONENTS Widgets)
target_link_libraries(${BENCH_TARGET} PRIVATE Qt6::Widgets)
add_dependencies(${BENCH_TARGET} resources)
