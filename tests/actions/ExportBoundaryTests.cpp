// Nothing raised below an export reaches the installer: the boundary turns it
// into the export's own result for that case.
#include "actions/ExportBoundary.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

namespace morvane {
namespace {

TEST(ExportBoundary, GivesTheWorksResultOrTheExportsOwnOnFailure) {
    const struct {
        const char* name;
        ExportWork work;
        UINT onFailure;
        UINT expected;
    } cases[] = {
        {"result passes through", [](MSIHANDLE install) -> UINT { return install + 1; }, 1603, 8},
        {"failure result passes through", [](MSIHANDLE) -> UINT { return ERROR_INSTALL_FAILURE; },
         ERROR_SUCCESS, ERROR_INSTALL_FAILURE},
        {"memory running out", [](MSIHANDLE) -> UINT { throw std::bad_alloc(); },
         ERROR_INSTALL_FAILURE, ERROR_INSTALL_FAILURE},
        {"a standard exception, failure ignored",
         [](MSIHANDLE) -> UINT { throw std::runtime_error("x"); }, ERROR_SUCCESS, ERROR_SUCCESS},
        {"anything at all", [](MSIHANDLE) -> UINT { throw 42; }, ERROR_INSTALL_FAILURE,
         ERROR_INSTALL_FAILURE},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RunAtBoundary(c.work, 7, c.onFailure), c.expected) << "case: " << c.name;
    }
}

}  // namespace
}  // namespace morvane
