# INI files come from admins and other programs: the profile functions' parser. The platform
# library is instrumented too, so that the fuzzer is guided by what the parser does.
varo_fuzz_target(ini_profile ${CMAKE_CURRENT_SOURCE_DIR}/ini_profile.cpp varo_platform)
target_compile_options(varo_platform PRIVATE -fsanitize=fuzzer-no-link)
