# Where an installed copy puts its files. `mok2dump` and the demo maker go on
# PATH; the viewer's own program, which `mok2dump` hands over to, and its
# helpers `command` and `diet` go under libexec, for a program named `command`
# on PATH would shadow the shell's own word.
include(GNUInstallDirs)

set(MOK2_PROGRAMS mok2dump mok2demo)
set(MOK2_HELPERS mok2view command diet)
set(MOK2_HELPER_INSTALL_DIR ${CMAKE_INSTALL_LIBEXECDIR}/${PROJECT_NAME})

# The helpers' folder as seen from the programs' folder. An installed program
# that finds no helper beside itself (as in the build folder) looks there.
file(RELATIVE_PATH MOK2_HELPERS_FROM_PROGRAMS ${CMAKE_INSTALL_FULL_BINDIR}
     ${CMAKE_INSTALL_FULL_LIBEXECDIR}/${PROJECT_NAME})
target_compile_definitions(dosposix PRIVATE MOK2_HELPERS_FROM_PROGRAMS="${MOK2_HELPERS_FROM_PROGRAMS}")

# Every program and nothing more (no test, no benchmark).
add_custom_target(programs)
add_dependencies(programs ${MOK2_PROGRAMS} ${MOK2_HELPERS})
# What the viewer needs to run on a demo folder, and nothing of the toolkit:
# what ./scripts/run builds.
add_custom_target(viewer_programs)
add_dependencies(viewer_programs mok2view command diet mok2demo)

install(TARGETS ${MOK2_PROGRAMS} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS ${MOK2_HELPERS} RUNTIME DESTINATION ${MOK2_HELPER_INSTALL_DIR})
install(FILES README.md docs/compatibility.md LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})

add_subdirectory(man)
