# A host tests the service's version at compile time with the installed
# <ZemvoLocalDbService/ZemvoLocalDbServiceVersion.h>: its numbers are the project's (passed in
# from project()), its comparable number orders versions, and both serve in #if as well as in
# C++. The snippet is only compiled, with the build's compiler (GCC's and Clang's
# -fsyntax-only).
#   cmake -DCXX_COMPILER=... -DPREFIX=... -DWORK_DIR=... -DVERSION=<major.minor.patch>
#         -P VersionHeaderTest.cmake
include("${CMAKE_CURRENT_LIST_DIR}/RunStep.cmake")

file(REMOVE_RECURSE "${WORK_DIR}")
string(REPLACE "." ";" numbers "${VERSION}")
list(GET numbers 0 major)
list(GET numbers 1 minor)
list(GET numbers 2 patch)
file(WRITE "${WORK_DIR}/host.cpp" [=[
#include <ZemvoLocalDbService/ZemvoLocalDbServiceVersion.h>

#if ZEMVOLOCALDBSERVICE_VERSION < ZEMVOLOCALDBSERVICE_VERSION_CHECK(1, 1, 0)
#error "the version header is older than the version that brought it"
#endif
#if ZEMVOLOCALDBSERVICE_VERSION != ZEMVOLOCALDBSERVICE_VERSION_CHECK(EXPECTED_MAJOR, EXPECTED_MINOR, EXPECTED_PATCH)
#error "the version is not the project's"
#endif

constexpr bool Same(const char* left, const char* right)
{
    return *left == *right && (*left == '\0' || Same(left + 1, right + 1));
}

static_assert(ZEMVOLOCALDBSERVICE_VERSION_MAJOR == EXPECTED_MAJOR, "major");
static_assert(ZEMVOLOCALDBSERVICE_VERSION_MINOR == EXPECTED_MINOR, "minor");
static_assert(ZEMVOLOCALDBSERVICE_VERSION_PATCH == EXPECTED_PATCH, "patch");
static_assert(Same(ZEMVOLOCALDBSERVICE_VERSION_STRING, EXPECTED_STRING), "string");
static_assert(ZEMVOLOCALDBSERVICE_VERSION
                  == ((EXPECTED_MAJOR << 16) | (EXPECTED_MINOR << 8) | EXPECTED_PATCH),
              "number");
// A minor above any patch, a major above any minor.
static_assert(ZEMVOLOCALDBSERVICE_VERSION_CHECK(1, 2, 0) > ZEMVOLOCALDBSERVICE_VERSION_CHECK(1, 1, 255),
              "minor over patch");
static_assert(ZEMVOLOCALDBSERVICE_VERSION_CHECK(2, 0, 0) > ZEMVOLOCALDBSERVICE_VERSION_CHECK(1, 255, 255),
              "major over minor");
]=])
run_step("${CXX_COMPILER}" -std=c++17 -fsyntax-only "-I${PREFIX}/include"
    "-DEXPECTED_MAJOR=${major}" "-DEXPECTED_MINOR=${minor}" "-DEXPECTED_PATCH=${patch}"
    "-DEXPECTED_STRING=\"${VERSION}\"" "${WORK_DIR}/host.cpp")
