# The Linux settings store file is edited by admins: its parser and its escapes.
varo_fuzz_target(settings_file ${CMAKE_CURRENT_SOURCE_DIR}/settings_file.cpp varo_platform)
