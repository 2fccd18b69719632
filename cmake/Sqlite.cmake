# SQLite: a system library where one exists (MSYS2), otherwise the
# amalgamation built from Debian's sqlite3 source package into the build
# folder (fetched once per build folder; never part of the repository).
find_package(SQLite3 QUIET)
if(SQLite3_FOUND)
  add_library(sqlite3 INTERFACE)
  target_link_libraries(sqlite3 INTERFACE SQLite::SQLite3)
  return()
endif()

set(SQLITE_DIR ${CMAKE_BINARY_DIR}/_deps/sqlite)
if(NOT EXISTS ${SQLITE_DIR}/sqlite3.c)
  if(NOT CMAKE_HOST_UNIX)
    message(FATAL_ERROR "SQLite not found: install it (MSYS2: mingw-w64-x86_64-sqlite3)")
  endif()
  execute_process(COMMAND ${CMAKE_SOURCE_DIR}/scripts/fetch-sqlite ${SQLITE_DIR}
                  RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "fetching the SQLite source failed")
  endif()
endif()

add_library(sqlite3 STATIC ${SQLITE_DIR}/sqlite3.c)
target_include_directories(sqlite3 SYSTEM PUBLIC ${SQLITE_DIR})
target_compile_definitions(sqlite3 PRIVATE
  SQLITE_THREADSAFE=1 SQLITE_DEFAULT_FOREIGN_KEYS=0 SQLITE_OMIT_LOAD_EXTENSION
  SQLITE_DQS=0 SQLITE_WIN32_MALLOC)
target_compile_options(sqlite3 PRIVATE -w)
