#include "platform/win/atomic_file.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <functional>
#include <optional>
#include <vector>
#include <ctime>
#include <filesystem>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/temp_dir.h"
#include "support/unprivileged.h"
#include "platform/win/codepage.h"

namespace {

using test_support::read_file;
using test_support::run_unprivileged;
using test_support::Temp_Dir;
using test_support::write_file;
namespace fs = std::filesystem;

size_t files_in(const fs::path& folder) {
  size_t n = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder)) ++n;
  return n;
}

TEST(AtomicFile, WritesANewFileAndReplacesAnOldOneWhole) {
  Temp_Dir dir;
  const std::string target = dir.file("Vessaro.cfg");
  ASSERT_TRUE(win::write_file_atomically(target, "first").ok());
  EXPECT_EQ(read_file(target), "first");

  win::Atomic_File out;
  ASSERT_TRUE(out.open(target).ok());
  EXPECT_NE(out.temp_path(), target);
  EXPECT_EQ(fs::path(out.temp_path()).parent_path(), dir.path()) << "the temporary file lies beside the target";
  ASSERT_TRUE(out.write("sec").ok());
  ASSERT_TRUE(out.write(std::string_view("ond\r\n")).ok());
  EXPECT_EQ(read_file(target), "first") << "nothing reaches the target before the commit";
  ASSERT_TRUE(out.commit().ok());
  EXPECT_EQ(read_file(target), "second\r\n");
  EXPECT_EQ(files_in(dir.path()), 1u);
}

TEST(AtomicFile, BackslashPathsAreAccepted) {
  Temp_Dir dir;
  fs::create_directory(dir.path() / "xml");
  const std::string target = dir.path().string() + "\\xml\\out.xml";
  ASSERT_TRUE(win::write_file_atomically(target, "<a/>").ok());
  EXPECT_EQ(read_file(dir.path() / "xml" / "out.xml"), "<a/>");
}

TEST(AtomicFile, PolishFileNameIsWrittenAsUtf8) {
  Temp_Dir dir;
  // "zażółć.xml" in Windows-1250
  const std::string target = dir.path().string() + "/zażółć.xml"_cp;
  ASSERT_TRUE(win::write_file_atomically(target, "x").ok());
  EXPECT_EQ(read_file(dir.path() / u8"zażółć.xml"), "x");
  ASSERT_TRUE(win::write_file_atomically(dir.path().u16string() + u"\\\u0142\u00F3d\u017A.xml", "y").ok());
  EXPECT_EQ(read_file(dir.path() / u8"łódź.xml"), "y");
}

TEST(AtomicFile, AnySimulatedFailureLeavesTheOldFileAndNoTemporaryFile) {
  struct Row { const char* name; win::Atomic_Fault_Kind kind; int nth; };
  const Row rows[] = {
      {"first write fails", win::Atomic_Fault_Kind::write, 1},
      {"third write fails", win::Atomic_Fault_Kind::write, 3},
      {"flush to disk fails", win::Atomic_Fault_Kind::flush, 1},
      {"rename fails", win::Atomic_Fault_Kind::rename, 1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Temp_Dir dir;
    const std::string target = dir.file("Vessaro.cfg");
    write_file(target, "old settings");

    win::Atomic_Fault_Scope fault(r.kind, r.nth);
    win::Atomic_File out;
    ASSERT_TRUE(out.open(target).ok());
    Kv_Status st;
    for (int i = 0; i < 4 && st.ok(); ++i) st = out.write("part ");
    if (st.ok()) st = out.commit();
    EXPECT_TRUE(fault.fired());
    EXPECT_FALSE(st.ok());
    EXPECT_EQ(st.kind(), Kv_Status_Kind::io_error);
    EXPECT_NE(st.message().find("Vessaro.cfg"), std::string::npos) << st.message();
    EXPECT_FALSE(out.commit().ok()) << "a failed file never commits later";
    EXPECT_EQ(read_file(target), "old settings");
    EXPECT_EQ(files_in(dir.path()), 1u) << "the temporary file is gone";
  }
}

// A commit deferred past the writes: the file is in place, whole, once wait() says so,
// and a failure of the writes, the flush or the rename leaves the old file and no
// temporary one, as a commit at once does; a file never started is discarded.
TEST(AtomicFile, BackgroundCommitIsWholeOrAbsentOnceWaitedFor) {
  constexpr auto durable = win::Durability::durable, scratch = win::Durability::scratch;
  struct Row {
    const char* name;
    win::Durability durability;
    win::Atomic_Fault_Kind kind;
    bool start;
    const char* left;
    bool old_file = true;  // the target exists before
  };
  const Row rows[] = {
      {"committed", durable, win::Atomic_Fault_Kind::none, true, "part part "},
      {"committed as scratch", scratch, win::Atomic_Fault_Kind::none, true, "part part "},
      {"scratch where no file was", scratch, win::Atomic_Fault_Kind::none, true, "part part ", false},
      {"a write fails", durable, win::Atomic_Fault_Kind::write, true, "old settings"},
      {"flush to disk fails", durable, win::Atomic_Fault_Kind::flush, true, "old settings"},
      {"rename fails", durable, win::Atomic_Fault_Kind::rename, true, "old settings"},
      {"scratch, rename fails", scratch, win::Atomic_Fault_Kind::rename, true, "old settings"},
      {"never started", durable, win::Atomic_Fault_Kind::none, false, "old settings"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Temp_Dir dir;
    const std::string target = dir.file("Vessaro.xml");
    if (r.old_file) write_file(target, "old settings");
    std::optional<win::Atomic_Fault_Scope> fault;
    if (r.kind != win::Atomic_Fault_Kind::none) fault.emplace(r.kind, 1);
    Kv_Status waited;
    {
      win::Deferred_Commit commit(r.durability);
      ASSERT_TRUE(commit.file().open(target).ok());
      for (int i = 0; i < 2; ++i) (void)commit.file().write("part ");
      if (r.start) {
        commit.start();
        waited = commit.wait();
        EXPECT_EQ(commit.wait().ok(), waited.ok()) << "a second wait tells the same";
      }
    }
    EXPECT_EQ(waited.ok(), r.kind == win::Atomic_Fault_Kind::none);
    if (fault) {
      EXPECT_TRUE(fault->fired());
      EXPECT_NE(waited.message().find("Vessaro.xml"), std::string::npos) << waited.message();
    }
    EXPECT_EQ(read_file(target), r.left);
    EXPECT_EQ(files_in(dir.path()), 1u) << "the temporary file is gone";
  }
}

// A file sent to disk while it is written (megabytes of layout in pieces that end
// anywhere in a page, flushed by the kernel meanwhile) commits whole and in order, at
// once or deferred, and a failure after some of it went out (a flush among them) still
// leaves the old file and no temporary one. The old file of megabytes, held open across
// the rename, is let go of: no descriptor stays.
TEST(AtomicFile, AFileWrittenBackAsWrittenIsStillWholeOrAbsent) {
  struct Row { const char* name; bool deferred; win::Atomic_Fault_Kind kind; int nth; };
  const Row rows[] = {
      {"committed at once", false, win::Atomic_Fault_Kind::none, 1},
      {"committed deferred", true, win::Atomic_Fault_Kind::none, 1},
      {"the fourth write fails", false, win::Atomic_Fault_Kind::write, 4},
      {"a flush while written fails", false, win::Atomic_Fault_Kind::flush, 1},
      {"deferred, rename fails", true, win::Atomic_Fault_Kind::rename, 1},
  };
  // Pieces of odd sizes, each of its own letter: about 2.8 MB, past two megabytes.
  std::vector<std::string> pieces;
  std::string whole;
  for (int i = 0; i < 4; ++i) {
    pieces.emplace_back(size_t(700001 + 4093 * i), char('a' + i));
    whole += pieces.back();
  }
  const std::string old_layout = "old layout" + std::string(2 * 1024 * 1024, '.');
  const size_t descriptors = files_in("/proc/self/fd");
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Temp_Dir dir;
    const std::string target = dir.file("Vessaro.xml");
    write_file(target, old_layout);
    std::optional<win::Atomic_Fault_Scope> fault;
    if (r.kind != win::Atomic_Fault_Kind::none) fault.emplace(r.kind, r.nth);
    Kv_Status st;
    {
      win::Deferred_Commit later;
      win::Atomic_File at_once;
      win::Atomic_File& out = r.deferred ? later.file() : at_once;
      ASSERT_TRUE(out.open(target).ok());
      out.write_back_as_written();
      for (const std::string& piece : pieces)
        if (st.ok()) st = out.write(piece);
      if (st.ok() && r.deferred) {
        later.start();
        st = later.wait();
      } else if (st.ok()) {
        st = out.commit();
      }
    }
    EXPECT_EQ(st.ok(), r.kind == win::Atomic_Fault_Kind::none) << st.message();
    if (fault) {
      EXPECT_TRUE(fault->fired());
    }
    EXPECT_TRUE(read_file(target) == (fault ? old_layout : whole)) << "the file is whole or the old one";
    EXPECT_EQ(files_in(dir.path()), 1u) << "the temporary file is gone";
    EXPECT_EQ(files_in("/proc/self/fd"), descriptors) << "the old file is let go of";
  }
}

TEST(AtomicFile, FailureOnlyStrikesTheNthWriteAcrossFiles) {
  Temp_Dir dir;
  win::Atomic_Fault_Scope fault(win::Atomic_Fault_Kind::write, 2);
  EXPECT_TRUE(win::write_file_atomically(dir.file("a"), "a").ok());
  EXPECT_FALSE(win::write_file_atomically(dir.file("b"), "b").ok());
  EXPECT_TRUE(win::write_file_atomically(dir.file("c"), "c").ok());
  EXPECT_FALSE(fs::exists(dir.path() / "b"));
}

TEST(AtomicFile, MissingFolderOrFolderTargetFails) {
  Temp_Dir dir;
  const Kv_Status missing = win::write_file_atomically(dir.file("nie/ma/out.xml"), "x");
  EXPECT_EQ(missing.kind(), Kv_Status_Kind::not_found);
  EXPECT_FALSE(win::write_file_atomically(dir.path().string() + "/", "x").ok());
  fs::create_directory(dir.path() / "sub");
  EXPECT_FALSE(win::write_file_atomically(dir.file("sub"), "x").ok()) << "a folder is not replaced by a file";
  EXPECT_TRUE(fs::is_directory(dir.path() / "sub"));
}

TEST(AtomicFile, DestructionWithoutCommitDiscards) {
  Temp_Dir dir;
  const std::string target = dir.file("out.xml");
  write_file(target, "old");
  {
    win::Atomic_File out;
    ASSERT_TRUE(out.open(target).ok());
    ASSERT_TRUE(out.write("half").ok());
  }
  EXPECT_EQ(read_file(target), "old");
  EXPECT_EQ(files_in(dir.path()), 1u);
}

TEST(AtomicFile, ReplacedFileKeepsItsPermissions) {
  Temp_Dir dir;
  const std::string target = dir.file("out.xml");
  write_file(target, "old");
  ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
  ASSERT_TRUE(win::write_file_atomically(target, "new").ok());
  struct stat st {};
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST(AtomicFile, SecondOpenAndWriteWithoutOpenAreRefused) {
  Temp_Dir dir;
  win::Atomic_File out;
  EXPECT_EQ(out.write("x").kind(), Kv_Status_Kind::internal_error);
  ASSERT_TRUE(out.open(dir.file("a")).ok());
  EXPECT_EQ(out.open(dir.file("b")).kind(), Kv_Status_Kind::internal_error);
  EXPECT_TRUE(out.commit().ok());
  EXPECT_EQ(read_file(dir.file("a")), "");
}

// What lies at a path, without following a link: "file:<bytes>", "fifo", "link->..." ...
std::string what_is(const fs::path& path) {
  const fs::file_status st = fs::symlink_status(path);
  switch (st.type()) {
    case fs::file_type::regular: return "file:" + read_file(path);
    case fs::file_type::symlink: return "link->" + fs::read_symlink(path).string();
    case fs::file_type::fifo: return "fifo";
    case fs::file_type::directory: return "folder";
    case fs::file_type::character: return "device";
    case fs::file_type::not_found: return "nothing";
    default: return "other";
  }
}

// Only an absent or a regular file is replaced; a FIFO or a device given as the file
// (or reached through a link) would be destroyed by the rename, so it is refused with
// a message that says what lies there, and nothing changes.
TEST(AtomicFile, TargetsThatAreNoRegularFileAreRefusedAndLeftAsTheyWere) {
  struct Row { const char* name; const char* reason; std::function<void(const fs::path&)> make; };
  const Row rows[] = {
      {"FIFO", "FIFO", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }},
      {"link to a device", "urządzenie"_cp, [](const fs::path& p) { fs::create_symlink("/dev/null", p); }},
      {"link to a folder", "folder", [](const fs::path& p) {
         fs::create_directory(p.parent_path() / "sub");
         fs::create_symlink("sub", p);
       }},
      {"read-only file", "tylko do odczytu", [](const fs::path& p) {
         write_file(p, "kept");
         ASSERT_EQ(::chmod(p.c_str(), 0444), 0);
       }},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Temp_Dir dir;
    const fs::path target = dir.path() / "out.xml";
    r.make(target);
    const std::string before = what_is(target);
    const size_t files_before = files_in(dir.path());

    const Kv_Status checked = win::check_output_target(target.string());
    EXPECT_FALSE(checked.ok());
    const Kv_Status st = win::write_file_atomically_posix(target.string(), "new");
    EXPECT_FALSE(st.ok());
    EXPECT_EQ(st.kind(), Kv_Status_Kind::io_error);
    EXPECT_EQ(st.message(), checked.message()) << "the early check and the write say the same";
    EXPECT_NE(st.message().find("out.xml"), std::string::npos) << st.message();
    EXPECT_NE(st.message().find(r.reason), std::string::npos) << st.message();
    EXPECT_EQ(what_is(target), before);
    EXPECT_EQ(files_in(dir.path()), files_before) << "no temporary file stays behind";
  }
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
}

// A link given as the file is followed: the file it leads to is replaced whole, by a
// temporary file in that file's own folder (the rename must stay on one file system),
// and the link stays a link.
TEST(AtomicFile, ALinkIsFollowedToTheFileItNames) {
  struct Row { const char* name; const char* link_text; const char* second_link; };
  const Row rows[] = {
      {"absolute link", nullptr, nullptr},
      {"relative link", "elsewhere/real.xml", nullptr},
      {"link to a link", nullptr, "hop"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Temp_Dir dir;
    fs::create_directory(dir.path() / "elsewhere");
    const fs::path real = dir.path() / "elsewhere" / "real.xml";
    write_file(real, "old");
    ASSERT_EQ(::chmod(real.c_str(), 0640), 0);
    const fs::path link = dir.path() / "out.xml";
    if (r.second_link) {
      fs::create_symlink(real, dir.path() / r.second_link);
      fs::create_symlink(r.second_link, link);
    } else {
      fs::create_symlink(r.link_text ? fs::path(r.link_text) : real, link);
    }

    EXPECT_TRUE(win::check_output_target(link.string()).ok());
    win::Atomic_File out;
    ASSERT_TRUE(out.open_posix(link.string()).ok());
    EXPECT_EQ(fs::path(out.temp_path()).parent_path(), real.parent_path());
    ASSERT_TRUE(out.write("new").ok());
    ASSERT_TRUE(out.commit().ok());
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(read_file(real), "new");
    EXPECT_EQ(fs::status(real).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(files_in(real.parent_path()), 1u);
  }

  Temp_Dir dir;
  const fs::path dangling = dir.path() / "out.xml";
  fs::create_symlink("made.xml", dangling);
  ASSERT_TRUE(win::write_file_atomically_posix(dangling.string(), "x").ok());
  EXPECT_EQ(read_file(dir.path() / "made.xml"), "x") << "a link to nothing makes the file it names";
  EXPECT_TRUE(fs::is_symlink(dangling));

  fs::create_symlink("loop-b", dir.path() / "loop-a");
  fs::create_symlink("loop-a", dir.path() / "loop-b");
  EXPECT_FALSE(win::write_file_atomically_posix(dir.file("loop-a"), "x").ok());
}

// A folder that takes no new file: the message names the file the user asked for and
// the folder that refuses it, rather than a bare "Permission denied" about a temporary
// name the user never gave.
TEST(AtomicFile, AFolderThatRefusesTheTemporaryFileIsNamedInTheMessage) {
  Temp_Dir dir;
  fs::create_directory(dir.path() / "ro");
  const fs::path target = dir.path() / "ro" / "out.xml";
  write_file(target, "old");
  ASSERT_EQ(::chmod((dir.path() / "ro").c_str(), 0555), 0);
  const std::string problem = run_unprivileged(dir.path(), [&]() -> std::string {
    const Kv_Status st = win::write_file_atomically_posix(target.string(), "new");
    if (st.ok()) return "written";
    if (st.message().find("out.xml") == std::string::npos) return "no file name: " + st.message();
    if (st.message().find("brak uprawnień do zapisu w folderze"_cp) == std::string::npos)
      return "no reason: " + st.message();
    if (st.message().find(target.parent_path().string()) == std::string::npos) return "no folder: " + st.message();
    if (st.message().find(".tmp") != std::string::npos) return "the temporary name shows: " + st.message();
    return read_file(target) == "old" ? "" : "target changed";
  });
  EXPECT_EQ(problem, "");
}

// Each failure says why in Polish, with the path the user gave; the system's English
// text never stands inside the sentence.
TEST(AtomicFile, FailuresGiveTheirReasonInPolishWithThePath) {
  struct Row {
    const char* name;
    const char* target;  // under the test folder
    void (*make)(const fs::path& dir);
    win::Atomic_Fault_Kind fault;
    const char* reason;
    int system_error;  // whose English text must not show
  };
  const Row rows[] = {
      {"missing folder", "nie-ma/out.xml", nullptr, win::Atomic_Fault_Kind::none,
       "(folder nie istnieje: ", ENOENT},
      {"a file where a folder should be", "plik/out.xml",
       [](const fs::path& dir) { write_file(dir / "plik", "x"); }, win::Atomic_Fault_Kind::none,
       "(folder nie istnieje: ", ENOTDIR},
      {"full disk", "out.xml", nullptr, win::Atomic_Fault_Kind::write, "(brak miejsca na dysku)", ENOSPC},
      {"the disk fails the flush", "out.xml", nullptr, win::Atomic_Fault_Kind::flush, "(błąd zapisu na dysku)"_cp,
       EIO},
      {"a refused rename", "out.xml", nullptr, win::Atomic_Fault_Kind::rename, "(brak uprawnień)"_cp, EACCES},
      {"a FIFO", "out.xml", [](const fs::path& dir) { ::mkfifo((dir / "out.xml").c_str(), 0644); },
       win::Atomic_Fault_Kind::none, "(to kolejka FIFO, nie zwykły plik)"_cp, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Temp_Dir dir;
    if (r.make) r.make(dir.path());
    const std::string target = (dir.path() / r.target).string();
    std::optional<win::Atomic_Fault_Scope> fault;
    if (r.fault != win::Atomic_Fault_Kind::none) fault.emplace(r.fault);
    const Kv_Status st = win::write_file_atomically_posix(target, "new");
    ASSERT_FALSE(st.ok());
    EXPECT_EQ(st.message().rfind("Nie można "_cp, 0), 0u) << st.message();
    EXPECT_NE(st.message().find(target), std::string::npos) << st.message();
    EXPECT_NE(st.message().find(r.reason), std::string::npos) << st.message();
    if (r.system_error) {
      EXPECT_EQ(st.message().find(std::strerror(r.system_error)), std::string::npos) << st.message();
    }
  }
}

// A file size limit (ulimit -f) would kill the program with SIGXFSZ in the middle of a
// write and leave the temporary file behind; the write must fail as a full disk does.
TEST(AtomicFileDeathTest, AFileSizeLimitFailsTheWriteAndLeavesNoTemporaryFile) {
  Temp_Dir dir;
  const std::string target = dir.file("out.xml");
  write_file(target, "old");
  auto run = [&] {
    struct rlimit limit {};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = 1000;
    ::setrlimit(RLIMIT_FSIZE, &limit);
    win::Atomic_File out;
    bool ok = out.open_posix(target).ok();
    Kv_Status st;
    for (int i = 0; i < 8 && st.ok(); ++i) st = out.write(std::string(400, 'x'));
    if (st.ok()) st = out.commit();
    ok = ok && !st.ok() && st.message().find("out.xml") != std::string::npos;
    ok = ok && read_file(target) == "old" && files_in(dir.path()) == 1;
    sigset_t pending;
    sigpending(&pending);
    ok = ok && !sigismember(&pending, SIGXFSZ);
    std::_Exit(ok ? 0 : 2);
  };
  EXPECT_EXIT(run(), ::testing::ExitedWithCode(0), "");
}

}  // namespace

// A run killed mid-save leaves its temporary file; the next start removes that, and only
// that: other names, links, recent files and files of the user stay.
TEST(AtomicFile, TemporaryFilesLeftByAKilledRunAreRemovedOnlyWhenOursAndOld) {
  test_support::Temp_Dir dir;
  const std::string target = dir.file("Vessaro.cfg");
  test_support::write_file(target, "old settings");
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {  // killed after the write, before the commit
    win::Atomic_File out;
    if (out.open_posix(target).ok() && out.write("new settings").ok()) ::_exit(0);
    ::_exit(1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_EQ(WEXITSTATUS(status), 0);
  std::vector<std::string> left;
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) left.push_back(e.path().filename());
  ASSERT_EQ(left.size(), 2u) << "the target and the temporary file";

  const std::string kept[] = {".Vessaro.cfg.ABCDEFGH.tmp", ".Vessaro.cfg.abc.tmp", "Vessaro.cfg.abcdefgh.tmp",
                              ".Vessaro.cfg.abcdefgh.tmp.bak", "..abcdefgh.tmp"};
  for (const std::string& name : kept) test_support::write_file(dir.file(name), "not ours");
  test_support::write_file(dir.file("victim"), "the user's");
  std::filesystem::create_symlink(dir.file("victim"), dir.file(".victim.abcdefgh.tmp"));
  std::filesystem::create_directory(dir.file(".folder.abcdefgh.tmp"));

  // Written a moment ago: maybe another instance's write in progress.
  EXPECT_EQ(win::remove_stale_temp_files(dir.path().string(), std::time(nullptr) - 30), 0);
  EXPECT_EQ(win::remove_stale_temp_files(dir.path().string(), std::time(nullptr) + 2), 1);
  EXPECT_EQ(test_support::read_file(target), "old settings");
  for (const std::string& name : kept) EXPECT_TRUE(std::filesystem::exists(dir.file(name))) << name;
  EXPECT_EQ(test_support::read_file(dir.file("victim")), "the user's");
  EXPECT_TRUE(std::filesystem::is_directory(dir.file(".folder.abcdefgh.tmp")));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 9);
}

// A file committed later than it is written (the layout of a long printout waits for the
// conversion) may sit unwritten longer than a sweep's idle time: another instance
// starting meanwhile must not take it for a killed run's leftover.
TEST(AtomicFile, ATemporaryFileStillOpenIsNoLeftoverHoweverOld) {
  test_support::Temp_Dir dir;
  const std::string target = dir.file("Vessaro.xml");
  test_support::write_file(target, "old layout");
  win::Atomic_File out;
  ASSERT_TRUE(out.open_posix(target).ok());
  ASSERT_TRUE(out.write("new layout").ok());
  std::vector<fs::path> temps;
  for (const auto& e : fs::directory_iterator(dir.path()))
    if (e.path().filename() != "Vessaro.xml") temps.push_back(e.path());
  ASSERT_EQ(temps.size(), 1u);
  fs::last_write_time(temps[0], fs::file_time_type::clock::now() - std::chrono::hours(1));

  EXPECT_EQ(win::remove_stale_temp_files(dir.path().string(), std::time(nullptr) + 2), 0);
  ASSERT_TRUE(out.commit().ok());
  EXPECT_EQ(test_support::read_file(target), "new layout");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), {}), 1);
}
