# Fails when the library exports a symbol of this project outside the scopes it is meant to
# export: the one class a host links against, and optionally the private scope the project's
# own programs call. Reads the dynamic symbol table with nm, or a DLL's export table with
# objdump -p; symbols of the C++ runtime (std::, __gnu_cxx::), which its templates export by
# their own visibility, do not count.
#   cmake (-DNM=<nm>|-DOBJDUMP=<objdump>) -DLIBRARY=<shared library> -DALLOWED_SCOPE=<scope>
#         [-DPRIVATE_SCOPE=<scope>] -P ...
#   ALLOWED_SCOPE, e.g. 4qorv19ZemvoLocalDbService for qorv::ZemvoLocalDbService; PRIVATE_SCOPE,
#   e.g. 4qorv12ZemvoPrivate, must export something too

set(symbols "")
if(OBJDUMP)
    execute_process(COMMAND "${OBJDUMP}" -p "${LIBRARY}"
        RESULT_VARIABLE result OUTPUT_VARIABLE table ERROR_VARIABLE error)
    # The export table's names: "\t[   3] _ZN4qorv..." after "[Ordinal/Name Pointer] Table".
    string(FIND "${table}" "[Ordinal/Name Pointer] Table" start)
    if(start EQUAL -1)
        set(table "")
    else()
        string(SUBSTRING "${table}" ${start} -1 table)
    endif()
    string(REPLACE "\n" ";" lines "${table}")
    foreach(line IN LISTS lines)
        if(line MATCHES "^[ \t]*\\[ *[0-9]+\\] ([^ ]+)")
            list(APPEND symbols "${CMAKE_MATCH_1}")
        endif()
    endforeach()
else()
    execute_process(COMMAND "${NM}" -D --defined-only --format=posix "${LIBRARY}"
        RESULT_VARIABLE result OUTPUT_VARIABLE table ERROR_VARIABLE error)
    string(REPLACE "\n" ";" lines "${table}")
    foreach(line IN LISTS lines)
        string(REGEX MATCH "^[^ ]+" symbol "${line}")
        list(APPEND symbols "${symbol}")
    endforeach()
endif()
if(NOT result EQUAL 0)
    message(FATAL_ERROR "reading the symbols of ${LIBRARY} failed: ${error}")
endif()

set(allowed_count 0)
set(private_count 0)
set(unexpected "")
foreach(symbol IN LISTS symbols)
    if(symbol STREQUAL "" OR symbol MATCHES "^(_init|_fini|_edata|_end|__bss_start)$")
        continue()
    endif()
    # Take off _Z, a special prefix (vtable, typeinfo, guard, thunk), the Z of a local name,
    # N and qualifiers: what remains begins with the outermost scope of the name.
    string(REGEX REPLACE "^_Z(T[VIST]|TT|GV|Th[n0-9]+_|Tv[n0-9]+_[n0-9]+_)?Z?N?[rVKRO]*" ""
        scope "${symbol}")
    if(scope STREQUAL symbol)
        list(APPEND unexpected "${symbol}")   # not C++: a C symbol of ours
    elseif(scope MATCHES "^(St|Sa|Sb|Ss|Si|So|Sd|9__gnu_cxx|10__cxxabiv1)")
        continue()
    elseif(scope MATCHES "^${ALLOWED_SCOPE}")
        math(EXPR allowed_count "${allowed_count} + 1")
    elseif(PRIVATE_SCOPE AND scope MATCHES "^${PRIVATE_SCOPE}")
        math(EXPR private_count "${private_count} + 1")
    else()
        list(APPEND unexpected "${symbol}")
    endif()
endforeach()

if(unexpected)
    list(JOIN unexpected "\n  " listed)
    message(FATAL_ERROR "${LIBRARY} exports symbols it should hide:\n  ${listed}")
endif()
if(allowed_count EQUAL 0)
    message(FATAL_ERROR "${LIBRARY} exports nothing of ${ALLOWED_SCOPE}")
endif()
if(PRIVATE_SCOPE AND private_count EQUAL 0)
    message(FATAL_ERROR "${LIBRARY} exports nothing of ${PRIVATE_SCOPE}")
endif()
if(PRIVATE_SCOPE)
    message(STATUS "${allowed_count} symbols of ${ALLOWED_SCOPE}, ${private_count} of "
        "${PRIVATE_SCOPE}, nothing else of ours")
else()
    message(STATUS "${allowed_count} symbols of ${ALLOWED_SCOPE}, nothing else of ours")
endif()
