#pragma once

#include <stdexcept>

namespace vantiro::python {

/// Holds an object for one thread for its lifetime. Another thread can only reach the object
/// while the holder plays without the interpreter lock; it gets RuntimeError instead of a race.
/// Made and destroyed with the interpreter lock held, which orders every access to the mark.
class ExclusiveUse {
public:
    explicit ExclusiveUse(bool& inUse) : inUse_(inUse) {
        if (inUse_) {
            throw std::runtime_error("this Simulation is in use by another thread; use each Simulation from one "
                                     "thread at a time");
        }
        inUse_ = true;
    }
    ~ExclusiveUse() { inUse_ = false; }
    ExclusiveUse(const ExclusiveUse&) = delete;
    ExclusiveUse& operator=(const ExclusiveUse&) = delete;

private:
    bool& inUse_;
};

}  // namespace vantiro::python
