# The SANE road runs the real program offscreen (Qt Widgets) with its main window on SANE's test
# device; its baseline is scanimage (sane-utils) writing the same scan.
find_package(Qt6 REQUIRED COMPONENTS Widgets)
target_link_libraries(${BENCH_TARGET} PRIVATE Qt6::Widgets velmor)
add_dependencies(${BENCH_TARGET} resources)
