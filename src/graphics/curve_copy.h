// The copies a graph keeps of the vectors it draws, made beside the drawing: the values of a
// long vector are copied on a thread of their own while the curve is drawn from the original,
// which nothing changes before the copies are joined (at the end of the curve).
#pragma once

#include <memory>
#include <string>
#include <thread>
#include <vector>

struct Vector;

class CurveCopies {
  public:
    CurveCopies() = default;
    CurveCopies(const CurveCopies&) = delete;
    CurveCopies& operator=(const CurveCopies&) = delete;
    ~CurveCopies();

    // Gives into the values of from (into already holds every other field): at once for a short
    // vector or when no thread can be had, else on a thread. False when the memory could not
    // be had at once; a copy on a thread tells at join().
    bool copy_values(const Vector& from, Vector& into);
    // Waits for every copy; the vectors whose values could not be had.
    std::vector<const Vector*> join();

  private:
    struct Job {
        std::thread thread;
        Vector* into = nullptr;
        std::unique_ptr<bool> ok;  // written by the thread, read after it has ended
    };
    std::vector<Job> jobs_;
};

// Values at or beyond which a copy is made on a thread: below it the thread costs more than
// it saves.
constexpr std::size_t kThreadedCopyValues = std::size_t{1} << 18;
