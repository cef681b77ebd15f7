# Builds a sample library database from its SQL script, anew each time.
#   cmake -DSQLITE3=<sqlite3 program> -DSCRIPT=<.sql> -DDATABASE=<.db3> -P MakeSampleLibrary.cmake
get_filename_component(folder "${DATABASE}" DIRECTORY)
file(MAKE_DIRECTORY "${folder}")
file(REMOVE "${DATABASE}")
execute_process(COMMAND "${SQLITE3}" -bail "${DATABASE}"
    INPUT_FILE "${SCRIPT}"
    RESULT_VARIABLE result
    ERROR_VARIABLE error)
if(NOT result EQUAL 0)
    file(REMOVE "${DATABASE}")
    message(FATAL_ERROR "sqlite3 failed on ${SCRIPT}: ${error}")
endif()
