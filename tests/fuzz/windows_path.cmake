varo_fuzz_target(windows_path_fuzz ${CMAKE_CURRENT_SOURCE_DIR}/windows_path.cpp varo_platform)
