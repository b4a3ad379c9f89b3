include(${CMAKE_CURRENT_LIST_DIR}/program_icon.cmake)

# varo_program(<name> <library>): one of the suite's programs, built from main.cpp of the
# calling directory and linked with the library that holds its classes. It is a windowed
# program, so on Windows it opens no console window, and there it carries <name>.rc with the
# program icon. cmake --install puts it into bin/ (<name>.exe in the Windows build); the install
# test checks every program listed in VARO_INSTALLED_PROGRAMS.
function(varo_program name library)
    add_executable(${name} main.cpp)
    target_link_libraries(${name} PRIVATE ${library})
    set_target_properties(${name} PROPERTIES WIN32_EXECUTABLE ON)
    install(TARGETS ${name} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    set_property(GLOBAL APPEND PROPERTY VARO_INSTALLED_PROGRAMS ${name})
    if(WIN32)
        varo_program_icon(${name} ${name}.rc)
    endif()
endfunction()
