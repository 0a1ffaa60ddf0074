// The scratch folder of a test, and reading and writing whole files.
#pragma once

#include <string>

namespace harness {

class TempDir {
  public:
    // A new folder under TMPDIR (or /tmp) named after the prefix.
    explicit TempDir(const std::string& prefix = "palumek-test");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    // Leaves the folder and what is in it in place at the end.
    void keep() { keep_ = true; }

  private:
    std::string path_;
    bool keep_ = false;
};

// A scratch folder that is the current directory while this lives (the game looks for
// its tune there); the old current directory comes back afterwards. Throws when no
// folder can be made.
class ScratchDir : public TempDir {
  public:
    ScratchDir();
    ~ScratchDir();

  private:
    std::string previous_;
};

// Writes the bytes as the whole file; throws when they cannot be written.

void writeFile(const std::string& path, const std::string& bytes);
std::string readFile(const std::string& path);

} // namespace harness
