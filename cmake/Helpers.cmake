# Build helpers shared by the project's targets.

# Folder of the type libraries widl imports (stdole2.tlb).
find_program(WIDL NAMES x86_64-w64-mingw32-widl widl REQUIRED)
find_path(STDOLE2_TLB_DIR stdole2.tlb
  PATHS /usr/lib/x86_64-linux-gnu/wine/x86_64-windows /usr/lib/wine/x86_64-windows
        $ENV{SystemRoot}/System32 NO_CMAKE_FIND_ROOT_PATH)

# sv_typelib(<target> <idl> [TYPE_VERSIONS] [NONEXTENSIBLE_EVENTS]
#            [BLANK_NAMES <enum>...]): compiles <idl> into <target>.tlb and a
# header with the interface declarations and identifiers (<name>_h.h,
# <name>_i.c) in the current binary folder, and <name>_guards.h (cmake/
# entry_guards.py: each dual interface's members inside an entry guard, for
# rt::control::Create). Adds the generated folder to
# <target>'s include path and the .tlb to its resources (see the .rc files:
# TYPELIB 1). Then cmake/fix_typelib.py sets on the finished library what the
# IDL cannot say: BLANK_NAMES renames the members of each enumeration written
# <enum>_Word_Word to "Word Word"; TYPE_VERSIONS gives every type the
# library's version; NONEXTENSIBLE_EVENTS marks the source dispinterfaces
# nonextensible.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
function(sv_typelib target idl)
  cmake_parse_arguments(L "TYPE_VERSIONS;NONEXTENSIBLE_EVENTS" "" "BLANK_NAMES" ${ARGN})
  set(fix)
  foreach(enum ${L_BLANK_NAMES})
    list(APPEND fix --blank-names ${enum})
  endforeach()
  if(L_TYPE_VERSIONS)
    list(APPEND fix --type-versions)
  endif()
  if(L_NONEXTENSIBLE_EVENTS)
    list(APPEND fix --nonextensible-events)
  endif()
  get_filename_component(name ${idl} NAME_WE)
  get_filename_component(idl_abs ${idl} ABSOLUTE)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/idl)
  file(MAKE_DIRECTORY ${out})
  add_custom_command(
    OUTPUT ${out}/${name}.tlb ${out}/${name}_h.h ${out}/${name}_i.c ${out}/${name}_guards.h
    COMMAND ${WIDL} -m64 -t -I ${CMAKE_SOURCE_DIR}/runtime/com/idl -L ${STDOLE2_TLB_DIR}
            -o ${out}/${name}.tlb ${idl_abs}
    COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/cmake/fix_typelib.py ${out}/${name}.tlb ${fix}
    COMMAND ${WIDL} -m64 -h -u -I ${CMAKE_SOURCE_DIR}/runtime/com/idl -L ${STDOLE2_TLB_DIR}
            -H ${out}/${name}_h.h -U ${out}/${name}_i.c ${idl_abs}
    COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/cmake/entry_guards.py ${out}/${name}_h.h ${out}/${name}_guards.h
    WORKING_DIRECTORY ${out}
    DEPENDS ${idl_abs} ${CMAKE_SOURCE_DIR}/runtime/com/idl/oabase.idl
            ${CMAKE_SOURCE_DIR}/cmake/fix_typelib.py ${CMAKE_SOURCE_DIR}/cmake/entry_guards.py
    COMMENT "widl ${name}.idl")
  target_sources(${target} PRIVATE ${out}/${name}_i.c ${out}/${name}.tlb)
  target_include_directories(${target} PRIVATE ${out})
  set_source_files_properties(${out}/${name}.tlb PROPERTIES HEADER_FILE_ONLY ON)
  # The .rc embeds the library with: #include "<name>_tlb.rc"
  file(WRITE ${out}/${name}_tlb.rc "1 TYPELIB \"${out}/${name}.tlb\"\n")
  get_filename_component(idl_dir ${idl_abs} DIRECTORY)
  set_source_files_properties(${idl_dir}/${name}.rc PROPERTIES OBJECT_DEPENDS ${out}/${name}.tlb)
endfunction()

# sv_test(<name> SOURCES ... [LIBS ...] [DISPLAY]): one GoogleTest executable,
# run by ctest under Wine through scripts/run-test, which fails a run that
# faulted or ended without GoogleTest's summary whatever its exit status.
# DISPLAY marks tests that need a real X display (Direct3D); the others run
# on Wine's null display driver.
function(sv_test name)
  cmake_parse_arguments(T "DISPLAY" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} gmock gtest sv_testmain)
  add_test(NAME ${name} COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/run-test $<TARGET_FILE:${name}> --gtest_brief=1)
  if(T_DISPLAY)
    set_tests_properties(${name} PROPERTIES LABELS display)
  else()
    set_tests_properties(${name} PROPERTIES LABELS null)
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT 300)
endfunction()

# sv_control_server(<Name> <sources...> [TYPELIB <sv_typelib options...>]):
# an in-process control server <Name>.ocx from server/<Name>.idl,
# server/<Name>.rc and server/<Name>.def.
function(sv_control_server name)
  cmake_parse_arguments(S "" "" "TYPELIB" ${ARGN})
  add_library(${name} SHARED ${S_UNPARSED_ARGUMENTS} server/${name}.rc server/${name}.def)
  set_target_properties(${name} PROPERTIES PREFIX "" SUFFIX ".ocx")
  sv_typelib(${name} ${CMAKE_CURRENT_SOURCE_DIR}/server/${name}.idl ${S_TYPELIB})
  target_link_libraries(${name} PRIVATE rt_com)
endfunction()
