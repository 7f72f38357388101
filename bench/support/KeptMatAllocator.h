#pragma once

// An OpenCV matrix allocator that keeps the memory of freed matrices for the next ones, for the
// whole process while it is installed: a benchmark whose two sides allocate differently sized
// temporaries (a whole image's against a band's) then compares their work, not how often each
// asks the system for fresh pages, which on a lazily backed virtual machine costs tens of
// microseconds a page. Installed, it serves every matrix made anywhere in the process (the scan
// module's too: it shares OpenCV's core library); uninstalled, the memory it kept goes back.

#include <opencv2/core.hpp>

#include <cstdlib>
#include <map>
#include <mutex>

namespace benchsupport {

class KeptMatAllocator : public cv::MatAllocator {
 public:
  ~KeptMatAllocator() override { release(); }

  cv::UMatData* allocate(int dims, const int* sizes, int type, void* data0, size_t* step, cv::AccessFlag,
                         cv::UMatUsageFlags) const override {
    size_t total = CV_ELEM_SIZE(type);
    for (int i = dims - 1; i >= 0; --i) {
      if (step) {
        if (data0 && step[i] != cv::Mat::AUTO_STEP)
          total = step[i];
        else
          step[i] = total;
      }
      total *= size_t(sizes[i]);
    }
    auto* u = new cv::UMatData(this);
    u->data = u->origdata = data0 ? static_cast<uchar*>(data0) : take(total);
    u->size = total;
    if (data0) u->flags |= cv::UMatData::USER_ALLOCATED;
    return u;
  }

  bool allocate(cv::UMatData* u, cv::AccessFlag, cv::UMatUsageFlags) const override { return u != nullptr; }

  void deallocate(cv::UMatData* u) const override {
    if (!u) return;
    if (!(u->flags & cv::UMatData::USER_ALLOCATED)) give(u->origdata, u->size);
    delete u;
  }

  // Gives the kept memory back to the system.
  void release() {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto& [size, p] : kept_) std::free(p);
    kept_.clear();
  }

 private:
  // The smallest kept buffer that holds size bytes and is at most twice as large, or a new one.
  uchar* take(size_t size) const {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      auto it = kept_.lower_bound(size);
      // Not a whole image's buffer for a band's few rows: the next whole image would miss it.
      if (it != kept_.end() && it->first / 2 <= size) {
        void* p = it->second;
        // Recorded under the size asked for, it goes back under the size it has.
        held_[p] = it->first;
        kept_.erase(it);
        return static_cast<uchar*>(p);
      }
    }
    void* p = nullptr;
    if (posix_memalign(&p, 64, size ? size : 1) != 0) throw std::bad_alloc();
    std::lock_guard<std::mutex> lock(mutex_);
    held_[p] = size;
    return static_cast<uchar*>(p);
  }

  void give(void* p, size_t) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = held_.find(p);
    if (it == held_.end()) return;
    kept_.emplace(it->second, p);
    held_.erase(it);
  }

  mutable std::mutex mutex_;
  mutable std::multimap<size_t, void*> kept_;  // by capacity
  mutable std::map<void*, size_t> held_;       // buffers in use, with their capacity
};

}  // namespace benchsupport
