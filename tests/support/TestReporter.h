// A reporter that keeps what it is given, for tests of code that reports
// without an installer session.
#pragma once

#include <cstdint>
#include <vector>

#include "errors/Exception.h"
#include "errors/Reporter.h"

namespace morvane::test {

class KeptReports final : public Reporter {
  public:
    void Report(const Exception& failure) override { reports.push_back(failure); }

    // The error numbers of the reports, in order (0 for a message text).
    std::vector<std::int32_t> Numbers() const {
        std::vector<std::int32_t> numbers;
        for (const Exception& e : reports) numbers.push_back(e.ErrorNumber);
        return numbers;
    }

    std::vector<Exception> reports;
};

}  // namespace morvane::test
