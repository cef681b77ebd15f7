# Builds a WAL seed: the database file and its -wal file as a writer killed after committing
# leaves them, joined by the marker line the WAL fuzzer splits at. The script copies both
# files while its connection is still open, before SQLite checkpoints them on close.
#   cmake -DSQLITE3=<sqlite3 program> -DSCRIPT=<.sql> -DSEED=<file> -P MakeWalSeed.cmake
set(work "${SEED}.work")
file(REMOVE_RECURSE "${work}")
file(MAKE_DIRECTORY "${work}")
file(WRITE "${work}/marker" "\n==ZEMVO-WAL==\n")
execute_process(COMMAND "${SQLITE3}" -bail seed.db3
    INPUT_FILE "${SCRIPT}"
    WORKING_DIRECTORY "${work}"
    RESULT_VARIABLE result
    ERROR_VARIABLE error)
if(NOT result EQUAL 0 OR NOT EXISTS "${work}/wal.part")
    message(FATAL_ERROR "sqlite3 failed on ${SCRIPT}: ${error}")
endif()
execute_process(COMMAND cat database.part marker wal.part
    OUTPUT_FILE "${SEED}"
    WORKING_DIRECTORY "${work}"
    RESULT_VARIABLE result)
file(REMOVE_RECURSE "${work}")
if(NOT result EQUAL 0)
    message(FATAL_ERROR "cannot join the parts of ${SEED}")
endif()
