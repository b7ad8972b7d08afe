// A script error or a failed expectation, raised by a directive and caught by the line that ran it.
#pragma once

#include <string>

namespace kamhost {

struct LineFailure {
    int code;  // an exit code of session.h
    std::string what;
};

}  // namespace kamhost
