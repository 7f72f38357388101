# The bare Qt Widgets program the start-up is measured against: Qt Widgets alone. The launcher is
# the shipped program itself (the trivolan target); the paints are watched through xcb's DAMAGE.
find_package(Qt6 REQUIRED COMPONENTS Widgets)
add_executable(bench_bare_qt_window "${CMAKE_CURRENT_SOURCE_DIR}/startup/BareQtWindow.cpp")
target_link_libraries(bench_bare_qt_window PRIVATE Qt6::Widgets)
trivolan_warnings(bench_bare_qt_window)
find_package(PkgConfig REQUIRED)
pkg_check_modules(BENCH_XCB_DAMAGE REQUIRED IMPORTED_TARGET xcb xcb-damage)
target_link_libraries(${BENCH_TARGET} PRIVATE PkgConfig::BENCH_XCB_DAMAGE)
add_dependencies(${BENCH_TARGET} bench_bare_qt_window trivolan resources)
