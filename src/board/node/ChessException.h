#pragma once
#include <exception>
#include <string>

// Thrown by the board, notation and file code with a text for the user.
class ChessException : public std::exception {
public:
    explicit ChessException(std::string message) : m_message(std::move(message)) {}
    const char* what() const noexcept override { return m_message.c_str(); }
    const std::string& Message() const noexcept { return m_message; }

private:
    std::string m_message;
};
