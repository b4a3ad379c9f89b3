#include "serial/receive_ring.hpp"

#include <stdexcept>

namespace varo::serial {

const std::string& ReceiveRing::slot(int number) const {
    if (number < 1 || number > slots) {
        throw std::out_of_range("receive ring slot " + std::to_string(number));
    }
    return aBuffer_[index(number)];
}

void ReceiveRing::accept() {
    if (full()) {
        throw std::logic_error("receive ring full: nBuffer would reach nRead");
    }
    nBuffer_ = next(nBuffer_);
}

std::string ReceiveRing::take() {
    if (empty()) {
        throw std::logic_error("receive ring empty");
    }
    std::string text = aBuffer_[index(nRead_)];
    nRead_ = next(nRead_);
    return text;
}

} // namespace varo::serial
