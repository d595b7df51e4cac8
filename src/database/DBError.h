#pragma once
// The one error a database text raises when it cannot be loaded. Its message is
// what the start-up logs before it falls back to the next copy.
#include <stdexcept>
#include <string>

class DBError : public std::runtime_error {
public:
    explicit DBError(const std::string& message) : std::runtime_error(message) {}
};
