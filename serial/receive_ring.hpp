#pragma once
// The receive ring: 1000 slots of accepted serial data packets between the receiving edit
// control (the one writer) and the converter window's timer (the one reader), both on the GUI
// thread. Slots are numbered 1 to 1000 and both indices wrap from 1000 to 1.
//
// nBuffer is the slot in which the packet now being received is assembled; nRead the oldest
// accepted packet not yet taken. The ring is empty when they are equal; the slots from nRead up
// to but not including nBuffer hold the waiting packets in the order of their arrival. nBuffer is
// never advanced onto nRead, so at most 999 packets wait.
#include <array>
#include <string>

namespace varo::serial {

class ReceiveRing {
  public:
    static constexpr int slots = 1000;

    int nBuffer() const { return nBuffer_; }
    int nRead() const { return nRead_; }
    // The text of slot 1 to 1000 (std::out_of_range otherwise); empty when it holds none.
    const std::string& slot(int number) const;

    bool empty() const { return nRead_ == nBuffer_; }
    // Accepting the packet in nBuffer would make the ring look empty: it must be refused.
    bool full() const { return next(nBuffer_) == nRead_; }
    int waiting() const { return (nBuffer_ - nRead_ + slots) % slots; }

    // Writer: the slot nBuffer, and accepting the packet in it (not while full()).
    std::string& assembling() { return aBuffer_[index(nBuffer_)]; }
    void accept();

    // Reader: the text of slot nRead, which then moves on (not while empty()).
    std::string take();

  private:
    static int next(int number) { return number == slots ? 1 : number + 1; }
    static std::size_t index(int number) { return static_cast<std::size_t>(number - 1); }

    std::array<std::string, slots> aBuffer_;
    int nBuffer_ = 1;
    int nRead_ = 1;
};

} // namespace varo::serial
