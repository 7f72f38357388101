# The request benchmark runs the shipped program (the trivolan target) in processes of its own, on
# Xvfb under openbox (xcb to find its windows, XTEST to type into them); libjpeg-turbo and libtiff
# read its files back. It links its library only for the property lists it writes.
find_package(JPEG REQUIRED)
find_package(TIFF REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(BENCH_REQUEST_XCB REQUIRED IMPORTED_TARGET xcb xcb-xtest)
target_link_libraries(${BENCH_TARGET} PRIVATE JPEG::JPEG TIFF::TIFF PkgConfig::BENCH_REQUEST_XCB)
add_dependencies(${BENCH_TARGET} trivolan trivolan_start resources)
