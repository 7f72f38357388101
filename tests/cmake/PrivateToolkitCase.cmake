# One configure-time check of the private toolkit part, with the Qt it is told of:
#   cmake -DSOURCE_DIR=... -DFOUND=6.5.0 -DHEADERS=TRUE -DREQUIRED=OFF -P PrivateToolkitCase.cmake
# prints "usable: TRUE" or "usable: FALSE" after what the check itself says.
include("${SOURCE_DIR}/cmake/PrivateToolkit.cmake")
trivolan_private_toolkit_usable("${FOUND}" "${TRIVOLAN_PRIVATE_TOOLKIT_QT_VERSION}" ${HEADERS} ${REQUIRED} usable)
message("usable: ${usable}")
