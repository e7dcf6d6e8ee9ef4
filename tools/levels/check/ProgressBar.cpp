/*
 * Draws a fixed-width text bar, counting and redrawing under one lock so that steps from different
 * threads cannot mix their output.
 */
#include "levels/check/ProgressBar.h"

#include <string>

namespace tangle::levels {

void ProgressBar::Step() {
    std::lock_guard<std::mutex> guard(lock_);
    ++done_;
    if (!out_) return;
    const int width = 40;
    int filled = total_ ? done_ * width / total_ : width;
    *out_ << "\r[" << std::string(filled, '#') << std::string(width - filled, '.') << "] " << done_
          << "/" << total_ << std::flush;
    if (done_ == total_) *out_ << "\n";
}

} // namespace tangle::levels
