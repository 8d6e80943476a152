# The Windows program, for a cross build with cmake/mingw-w64-x86_64.cmake.

enable_language(RC)
include(ExternalProject)

# The icon is drawn in icon_image.cpp and written out by a generator that runs on the
# build machine.
set(GRPLINK_ICON_TOOL_DIR ${CMAKE_CURRENT_BINARY_DIR}/icon_tool)
set(GRPLINK_ICON_TOOL ${GRPLINK_ICON_TOOL_DIR}/grplink_make_icon)
ExternalProject_Add(grplink_icon_tool
  SOURCE_DIR ${CMAKE_CURRENT_SOURCE_DIR}/icon_tool
  BINARY_DIR ${GRPLINK_ICON_TOOL_DIR}
  CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release
  INSTALL_COMMAND ""
  BUILD_ALWAYS ON
  BUILD_BYPRODUCTS ${GRPLINK_ICON_TOOL}
)

set(GRPLINK_ICON ${CMAKE_CURRENT_BINARY_DIR}/grplink.ico)
add_custom_command(
  OUTPUT ${GRPLINK_ICON}
  COMMAND ${GRPLINK_ICON_TOOL} ${GRPLINK_ICON}
  DEPENDS grplink_icon_tool ${GRPLINK_ICON_TOOL} ${CMAKE_CURRENT_SOURCE_DIR}/icon_image.cpp
  COMMENT "Drawing the GRPLINK icon"
  VERBATIM
)
add_custom_target(grplink_icon DEPENDS ${GRPLINK_ICON})

add_executable(grplink WIN32
  main-win32.cpp
  window-win32.cpp
  actions-win32.cpp
  grplink.rc
)
set_source_files_properties(grplink.rc PROPERTIES
  OBJECT_DEPENDS "${GRPLINK_ICON};${CMAKE_CURRENT_SOURCE_DIR}/resource_ids.h")
# The resource compiler finds the generated icon through the include path.
target_include_directories(grplink PRIVATE ${CMAKE_CURRENT_BINARY_DIR})
add_dependencies(grplink grplink_icon)
target_link_libraries(grplink PRIVATE grplink_core user32 gdi32 kernel32)
# Static runtime: the program needs nothing but Windows' own DLLs.
target_link_options(grplink PRIVATE -static)

# Test helper for the Wine tests: waits for a PROGMAN server, reads and dismisses the
# closing box, resolves shortcuts and reads GRPLINK's resources.
add_executable(grplink_probe wine_probe.cpp)
target_link_libraries(grplink_probe PRIVATE user32 ole32 uuid shell32)
target_link_options(grplink_probe PRIVATE -static)

# The end-to-end tests under Wine. scripts/windows-tests.sh runs them when Wine and
# Xvfb are there, and reports them as skipped otherwise.
enable_testing()
execute_process(
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/wine_e2e.sh --list
  OUTPUT_VARIABLE GRPLINK_WINE_CASES
  OUTPUT_STRIP_TRAILING_WHITESPACE
  COMMAND_ERROR_IS_FATAL ANY
)
string(REPLACE "\n" ";" GRPLINK_WINE_CASES "${GRPLINK_WINE_CASES}")
foreach(case IN LISTS GRPLINK_WINE_CASES)
  add_test(NAME grplink.wine.${case}
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/wine_e2e.sh ${case}
            $<TARGET_FILE:grplink> $<TARGET_FILE:grplink_probe>
            ${CMAKE_CURRENT_BINARY_DIR}/wine/${case})
  set_tests_properties(grplink.wine.${case} PROPERTIES TIMEOUT 300 RUN_SERIAL ON)
endforeach()
