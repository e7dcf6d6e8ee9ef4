// Runs a job for every index of a range on a few threads, each thread taking the next index
// when it is free. Callers keep results per index, so the output does not depend on the
// thread count.
#pragma once

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace tangle::levels {

template <class Job> void RunInParallel(int count, int threads, Job job) {
    std::atomic<int> next{0};
    auto work = [&] {
        for (int i = next++; i < count; i = next++)
            job(i);
    };
    std::vector<std::thread> pool;
    for (int t = 0; t < std::max(1, std::min(threads, count)); ++t)
        pool.emplace_back(work);
    for (std::thread& t : pool)
        t.join();
}

} // namespace tangle::levels
