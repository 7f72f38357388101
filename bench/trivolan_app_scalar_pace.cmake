# The scalar-pace benchmark starts the real program offscreen (Qt Widgets) on the virtual scanner.
find_package(Qt6 REQUIRED COMPONENTS Widgets)
target_link_libraries(${BENCH_TARGET} PRIVATE Qt6::Widgets)
add_dependencies(${BENCH_TARGET} resources)
