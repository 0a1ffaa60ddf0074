// The one check of a tune's file: what it makes of every kind of name a player may have
// left where the tune should be, and that the file it lets through is open and readable.
#include "base/TuneFile.h"
#include "support/headless/TempDir.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include <fcntl.h>
#include <sys/fsuid.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

using base::TuneFile;
using base::TuneFileFault;
using harness::TempDir;
using harness::writeFile;

constexpr uid_t kNobody = 65534;

// `make` is a plain function pointer, so a row's lambda converts to it only while it captures
// nothing; what it needs comes in through `dir`.
struct Situation {
    const char* name;
    // Makes what the check is given in `dir` and returns its path.
    std::string (*make)(const TempDir& dir);
    TuneFileFault fault;
    // For a failed system call this is the C library's own error text, so those rows depend on its
    // English wording.
    const char* reason;
};

void PrintTo(const Situation& row, std::ostream* out) {
    *out << row.name;
}

// Binding creates the socket's name in the folder, and the name stays when the descriptor is
// closed, so the check finds a socket that nobody listens on.
std::string makeSocket(const TempDir& dir) {
    const std::string path = dir.file("premio.mp3");
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // copy() writes no closing zero. The address was zeroed above and the last byte is kept out of
    // reach, so the path always ends.
    path.copy(address.sun_path, sizeof address.sun_path - 1);
    const bool bound = bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    // Thrown only after the close, so the descriptor is not lost. A failed socket() ends here too,
    // since bind() refuses -1.
    if (!bound) throw std::runtime_error("cannot make a socket at " + path);
    return path;
}

// Pipes, sockets and /dev/null report a size of 0, so these rows also hold the order of the
// checks: the kind has to be judged before the size, or they would come out as Empty.
const Situation kSituations[] = {
    {"Missing", [](const TempDir& d) { return d.file("premio.mp3"); }, TuneFileFault::NotFound,
     "No such file or directory"},
    {"DanglingLink",
     [](const TempDir& d) {
         // A relative target is looked up from the link's own folder, where nothing has that name.
         symlink("nowhere.mp3", d.file("premio.mp3").c_str());
         return d.file("premio.mp3");
     },
     TuneFileFault::NotFound, "No such file or directory"},
    {"ThroughAFile",
     [](const TempDir& d) {
         // A file in the place of a folder fails with another error than a missing name, but
         // counts as the same fault: there is no tune at that path.
         writeFile(d.file("sounds"), "a file, no folder");
         return d.file("sounds/premio.mp3");
     },
     TuneFileFault::NotFound, "Not a directory"},
    {"LoopOfLinks",
     [](const TempDir& d) {
         // The link points to itself. The name exists, so this is Unreadable and not NotFound.
         symlink("premio.mp3", d.file("premio.mp3").c_str());
         return d.file("premio.mp3");
     },
     TuneFileFault::Unreadable, "Too many levels of symbolic links"},
    {"Folder",
     [](const TempDir& d) {
         mkdir(d.file("premio.mp3").c_str(), 0755);
         return d.file("premio.mp3");
     },
     TuneFileFault::NotAFile, "it is a folder"},
    {"NamedPipe",
     [](const TempDir& d) {
         // Opening a pipe for reading normally waits for a writer. None ever comes here, so a
         // check that opened it that way would hang the test.
         mkfifo(d.file("premio.mp3").c_str(), 0644);
         return d.file("premio.mp3");
     },
     TuneFileFault::NotAFile, "it is a named pipe"},
    {"Socket", makeSocket, TuneFileFault::NotAFile, "it is a socket"},
    {"Device", [](const TempDir&) { return std::string("/dev/null"); }, TuneFileFault::NotAFile,
     "it is a device"},
    {"Empty",
     [](const TempDir& d) {
         writeFile(d.file("premio.mp3"), "");
         return d.file("premio.mp3");
     },
     TuneFileFault::Empty, "it is empty"},
};

class TuneFileCheck : public ::testing::TestWithParam<Situation> {};

TEST_P(TuneFileCheck, RefusesWithTheFaultAndItsReason) {
    const Situation& row = GetParam();
    TempDir dir;
    const TuneFile file = TuneFile::open(row.make(dir));
    EXPECT_FALSE(file.ok());
    EXPECT_EQ(file.fault(), row.fault);
    EXPECT_EQ(file.reason(), row.reason);
    // A refusal leaves nothing open to the caller, whichever step it came from.
    EXPECT_EQ(file.descriptor(), -1);
}

INSTANTIATE_TEST_SUITE_P(Names, TuneFileCheck, ::testing::ValuesIn(kSituations),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TuneFileCheckRights, RefusesAFileThatCannotBeReadWithTheSystemsReason) {
    TempDir dir;
    const std::string path = dir.file("premio.mp3");
    writeFile(path, "ID3 and more");
    chmod(path.c_str(), 0);
    // Root reads everything; the file rights of "nobody" belong to this thread alone.
    const bool root = geteuid() == 0;
    // Leaving user id 0 for file access also takes away root's power to pass over file modes;
    // going back to 0 restores it.
    if (root) setfsuid(kNobody);
    // A direct attempt under the same rights tells whether the mode really bars reading here.
    const bool locked = open(path.c_str(), O_RDONLY) < 0;
    const TuneFile file = TuneFile::open(path);
    // Restored before any check, since the skip below returns at once and would leave later tests
    // in this thread without root's rights.
    if (root) setfsuid(0);
    if (!locked) GTEST_SKIP() << "cannot drop file rights to check an unreadable file";
    EXPECT_EQ(file.fault(), TuneFileFault::Unreadable);
    EXPECT_EQ(file.reason(), "Permission denied");
}

TEST(TuneFileCheckGood, LetsARegularFileThroughOpenAtItsStart) {
    TempDir dir;
    const std::string path = dir.file("premio.mp3");
    writeFile(path, "ID3 tag and frames");
    TuneFile file = TuneFile::open(path);
    ASSERT_TRUE(file.ok()) << file.reason();
    EXPECT_EQ(file.fault(), TuneFileFault::None);
    EXPECT_EQ(file.reason(), "");
    EXPECT_EQ(file.size(), 18);
    // Zeroed and longer than the 18 bytes read, so the text is terminated for the comparison
    // below.
    char bytes[32] = {};
    // Reading all 18 bytes shows that the check left the file position at the start.
    EXPECT_EQ(read(file.descriptor(), bytes, sizeof bytes), 18);
    EXPECT_STREQ(bytes, "ID3 tag and frames");
    EXPECT_NE(fcntl(file.descriptor(), F_GETFD) & FD_CLOEXEC, 0) << "a started program inherits it";
}

TEST(TuneFileCheckGood, OwnsItsDescriptorUntilItIsHandedOver) {
    TempDir dir;
    writeFile(dir.file("premio.mp3"), "bytes");
    int kept = -1;
    int handedOver = -1;
    {
        TuneFile file = TuneFile::open(dir.file("premio.mp3"));
        kept = file.descriptor();
        // From here two objects end at the brace, but only the new one may hold the descriptor.
        TuneFile moved = std::move(file);
        EXPECT_EQ(moved.descriptor(), kept);
    }
    // No file may be opened between the brace and this line: the system hands out the lowest free
    // number, and a reused one would look as if it had never been closed.
    EXPECT_EQ(fcntl(kept, F_GETFD), -1) << "the check's descriptor outlived it";
    {
        TuneFile file = TuneFile::open(dir.file("premio.mp3"));
        handedOver = file.release();
        EXPECT_EQ(file.descriptor(), -1);
    }
    // After release() closing is the caller's duty, which the test does itself below.
    EXPECT_NE(fcntl(handedOver, F_GETFD), -1) << "a released descriptor was closed";
    close(handedOver);
}

} // namespace
