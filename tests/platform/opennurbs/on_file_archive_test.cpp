// The file archive's writes: the file is the old archive or the new one, whole, whether the writer
// fails, runs out of room, forgets Close() or is killed; only Close() answering true says it was written.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "platform/opennurbs/on_binary_archive.h"
#include "platform/opennurbs/on_line_curve.h"
#include "platform/opennurbs/on_mesh.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_folder.h"

namespace {

// A grid of columns x rows vertices in quads, lifted by a seeded height so that meshes differ.
ON_Mesh Grid(int columns, int rows, double lift) {
    ON_Mesh m;
    for (int j = 0; j < rows; ++j)
        for (int i = 0; i < columns; ++i)
            EXPECT_TRUE(m.SetVertex(m.VertexCount(), ON_3dPoint(i, j, lift * ((i * 7 + j * 3) % 11))));
    for (int j = 0; j + 1 < rows; ++j)
        for (int i = 0; i + 1 < columns; ++i) {
            const int a = j * columns + i;
            EXPECT_TRUE(m.SetQuad(m.FaceCount(), a, a + 1, a + 1 + columns, a + columns));
        }
    return m;
}

using Objects = std::vector<std::shared_ptr<const ON_Object>>;

Objects Meshes(int count, int columns, int rows, double lift) {
    Objects out;
    for (int k = 0; k < count; ++k) out.push_back(std::make_shared<ON_Mesh>(Grid(columns, rows, lift + k)));
    return out;
}

std::string Bytes(const Objects& objects) {
    ON_MemoryArchive ar(ON::write3dm);
    for (const auto& o : objects) EXPECT_TRUE(ar.WriteObject(*o));
    return std::string(ar.Bytes().begin(), ar.Bytes().end());
}

// Writes the objects and answers Close()'s answer.
bool WriteArchive(const std::string& path, const Objects& objects) {
    ON_FileArchive ar(path.c_str(), ON::write3dm);
    if (!ar.IsOpen()) return false;
    for (const auto& o : objects)
        if (!ar.WriteObject(*o)) return false;
    return ar.Close();
}

// The names in the folder that start with a dot: what a writer leaves beside its file.
std::vector<std::string> Hidden(const std::string& folder) {
    std::vector<std::string> out;
    for (const std::string& name : KAM_TestFolder::List(folder))
        if (name[0] == '.') out.push_back(name);
    return out;
}

// The file's bytes, or none when it cannot be opened: as KAM_TestFolder::ReadBytes, in one read of the
// stream's buffer rather than a character at a time, for the fifty reads of the killed writers' files.
std::optional<std::string> FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Every object of the file reads back, and nothing follows them.
bool ReadsWhole(const std::string& path, size_t count) {
    ON_FileArchive in(path.c_str(), ON::read3dm);
    for (size_t i = 0; i < count; ++i) {
        ON_Object* read = nullptr;
        if (in.ReadObject(&read) != ON_BinaryArchive::kReadObject) return false;
        delete read;
    }
    return in.AtEnd();
}

TEST(OnFileArchive, CloseReplacesTheFileKeepingItsModeAndLinks) {
    KAM_TestFolder folder;
    const std::string path = folder.Sub("model.k3dm");
    const Objects old_objects = Meshes(2, 5, 4, 0.5), new_objects = Meshes(3, 6, 3, 2.0);
    ASSERT_TRUE(WriteArchive(path, old_objects));
    EXPECT_EQ(KAM_TestFolder::ReadBytes(path), Bytes(old_objects));
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    const std::string link = folder.Sub("link.k3dm");
    ASSERT_EQ(::symlink(path.c_str(), link.c_str()), 0);

    // Through the link: the file it names is replaced, the link stays a link.
    ASSERT_TRUE(WriteArchive(link, new_objects));
    struct stat st;
    ASSERT_EQ(::lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(KAM_TestFolder::ReadBytes(path), Bytes(new_objects));
    EXPECT_TRUE(ReadsWhole(path, new_objects.size()));
    EXPECT_TRUE(Hidden(folder.Path()).empty());

    // A closed archive closes once; a read archive closes too.
    ON_FileArchive twice(path.c_str(), ON::write3dm);
    ASSERT_TRUE(twice.WriteObject(*old_objects[0]));
    EXPECT_TRUE(twice.Close());
    EXPECT_FALSE(twice.IsOpen());
    EXPECT_FALSE(twice.Close());
    EXPECT_FALSE(twice.WriteObject(*old_objects[0]));
    ON_FileArchive in(path.c_str(), ON::read3dm);
    EXPECT_TRUE(in.Close());
    EXPECT_FALSE(in.Close());
}

TEST(OnFileArchive, FailedWritesKeepTheOldFileAndLeaveNoTemporary) {
    const Objects old_objects = Meshes(1, 4, 4, 1.0), new_objects = Meshes(2, 5, 5, 3.0);
    const ON_LineCurve line(ON_3dPoint(0, 0, 0), ON_3dPoint(1, 2, 3));
    struct Case {
        const char* name;
        // Given the file's path, makes a write of it fail.
        std::function<void(const std::string&)> write;
    };
    const Case cases[] = {
        {"destroyed without Close",
         [&](const std::string& path) {
             ON_FileArchive ar(path.c_str(), ON::write3dm);
             EXPECT_TRUE(ar.WriteObject(*new_objects[0]));
             EXPECT_TRUE(ar.Flush());
         }},
        {"an object that cannot be written",
         [&](const std::string& path) {
             ON_FileArchive ar(path.c_str(), ON::write3dm);
             EXPECT_TRUE(ar.WriteObject(*new_objects[0]));
             EXPECT_FALSE(ar.WriteObject(nullptr));
             // Once a write failed, every later call says so, so that a writer's last call sees it.
             EXPECT_FALSE(ar.WriteObject(line));
             EXPECT_FALSE(ar.Flush());
             EXPECT_FALSE(ar.Close());
         }},
        {"a refused value",
         [&](const std::string& path) {
             ON_FileArchive ar(path.c_str(), ON::write3dm);
             EXPECT_TRUE(ar.WriteInt(7));
             EXPECT_FALSE(ar.Write3dmChunkVersion(16, 0));
             EXPECT_FALSE(ar.Close());
         }},
        {"a read-only file",
         [&](const std::string& path) {
             if (::geteuid() == 0) return;  // root writes any file: nothing to refuse
             EXPECT_EQ(::chmod(path.c_str(), 0444), 0);
             ON_FileArchive ar(path.c_str(), ON::write3dm);
             EXPECT_FALSE(ar.IsOpen());
             EXPECT_FALSE(ar.WriteObject(*new_objects[0]));
             EXPECT_FALSE(ar.Close());
         }},
        {"a path that is a folder",
         [&](const std::string& path) {
             const std::string sub = path + ".d";
             EXPECT_EQ(::mkdir(sub.c_str(), 0755), 0);
             ON_FileArchive ar(sub.c_str(), ON::write3dm);
             EXPECT_FALSE(ar.IsOpen());
             EXPECT_FALSE(ar.Close());
             EXPECT_EQ(::rmdir(sub.c_str()), 0);
         }},
        {"a path that is a FIFO",
         [&](const std::string& path) {
             const std::string fifo = path + ".fifo";
             EXPECT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
             EXPECT_FALSE(ON_FileArchive(fifo.c_str(), ON::write3dm).IsOpen());
             EXPECT_FALSE(ON_FileArchive(fifo.c_str(), ON::read3dm).IsOpen());  // nor waits for a writer
             EXPECT_EQ(::unlink(fifo.c_str()), 0);
         }},
        {"a missing folder",
         [&](const std::string& path) {
             EXPECT_FALSE(ON_FileArchive((path + ".missing/model.k3dm").c_str(), ON::write3dm).IsOpen());
         }},
        {"an empty path", [&](const std::string&) { EXPECT_FALSE(ON_FileArchive("", ON::write3dm).IsOpen()); }},
        {"a path ending in a slash",
         [&](const std::string& path) { EXPECT_FALSE(ON_FileArchive((path + "/").c_str(), ON::write3dm).IsOpen()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KAM_TestFolder folder;
        const std::string path = folder.Sub("model.k3dm");
        ASSERT_TRUE(WriteArchive(path, old_objects));
        c.write(path);
        EXPECT_EQ(KAM_TestFolder::ReadBytes(path), Bytes(old_objects));
        EXPECT_TRUE(Hidden(folder.Path()).empty());
    }
}

TEST(OnFileArchive, AFullDiskFailsTheCallThatMeetsItAndKeepsTheOldFile) {
    // A file-size limit in a child stands for the full disk: a write past it fails as ENOSPC would.
    struct Case {
        const char* name;
        rlim_t limit;
        int columns, rows;  // of the new mesh
        bool old_file;
    };
    const Case cases[] = {
        {"a 20,000-vertex mesh over an old archive, 16 KiB of room", 16 * 1024, 200, 100, true},
        {"a 100-vertex mesh with no old file and 512 bytes of room", 512, 10, 10, false},
        {"a 100-vertex mesh with no room at all", 0, 10, 10, false},
    };
    const Objects old_objects = Meshes(1, 3, 3, 1.0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KAM_TestFolder folder;
        const std::string path = folder.Sub("model.k3dm");
        if (c.old_file) {
            ASSERT_TRUE(WriteArchive(path, old_objects));
        }
        const Objects new_objects = Meshes(1, c.columns, c.rows, 2.0);
        ASSERT_GT(Bytes(new_objects).size(), static_cast<size_t>(c.limit));
        // The child answers what the writer saw: 1 opened, 2 WriteObject true, 4 Close true.
        const kam_test::ChildEnd end = kam_test::RunInChild(
            [&] {
                ON_FileArchive ar(path.c_str(), ON::write3dm);
                const bool opened = ar.IsOpen();
                const bool written = ar.WriteObject(*new_objects[0]);
                const bool closed = ar.Close();
                return (opened ? 1 : 0) | (written ? 2 : 0) | (closed ? 4 : 0);
            },
            c.limit);
        ASSERT_TRUE(end.exited) << "signal " << end.signal;
        EXPECT_EQ(end.code, 1) << "opened, and both the write and the close report the failure";
        if (c.old_file) {
            EXPECT_EQ(KAM_TestFolder::ReadBytes(path), Bytes(old_objects));
        } else {
            EXPECT_FALSE(KAM_TestFolder::ReadBytes(path).has_value());
        }
        EXPECT_TRUE(Hidden(folder.Path()).empty());
    }
}

TEST(OnFileArchive, KilledWritersLeaveTheOldOrTheNewArchive) {
    KAM_TestFolder folder;
    const std::string path = folder.Sub("model.k3dm");
    // Many top-level objects, so that a kill can fall between any two writes.
    const Objects old_objects = Meshes(4, 20, 20, 0.25), new_objects = Meshes(32, 24, 24, 4.0);
    const std::string old_bytes = Bytes(old_objects), new_bytes = Bytes(new_objects);
    auto writer = [&] { return WriteArchive(path, new_objects) ? 0 : 1; };

    // The kill moments spread over the length of one whole write, and a little past it.
    ASSERT_TRUE(WriteArchive(path, old_objects));
    const auto start = std::chrono::steady_clock::now();
    const kam_test::ChildEnd whole = kam_test::RunInChild(writer);
    const auto took = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
    ASSERT_TRUE(whole.exited && whole.code == 0);
    ASSERT_EQ(KAM_TestFolder::ReadBytes(path), new_bytes);

    // Whether the file a run leaves reads whole: the reader takes nothing but a regular file's bytes, so
    // a file of the old or the new archive's bytes is read once for each and its answer kept.
    std::optional<bool> old_whole, new_whole;
    std::mt19937 rng(36);
    std::uniform_int_distribution<long long> moment(0, took.count() * 5 / 4);
    for (int run = 0; run < 50; ++run) {
        SCOPED_TRACE(run);
        KAM_TestFolder::WriteBytes(path, old_bytes);
        kam_test::KillChildAfter(writer, std::chrono::microseconds(moment(rng)));
        const std::optional<std::string> now = FileBytes(path);
        ASSERT_TRUE(now.has_value());
        const bool is_old = *now == old_bytes, known = is_old || *now == new_bytes;
        EXPECT_TRUE(known) << "a torn file of " << now->size() << " bytes";
        EXPECT_TRUE(ON_FileArchive(path.c_str(), ON::read3dm).IsOpen()) << "not a regular file";
        std::optional<bool>& answer = is_old ? old_whole : new_whole;
        if (!known || !answer) {
            const bool reads = ReadsWhole(path, is_old ? old_objects.size() : new_objects.size());
            if (known) answer = reads;
            EXPECT_TRUE(reads);
        } else {
            EXPECT_TRUE(*answer);
        }
    }
    // What the killed writers left goes with the next save, however young.
    ASSERT_TRUE(WriteArchive(path, old_objects));
    EXPECT_TRUE(Hidden(folder.Path()).empty()) << Hidden(folder.Path()).size() << " left, the first "
                                               << (Hidden(folder.Path()).empty() ? "" : Hidden(folder.Path())[0]);
}

TEST(OnFileArchive, OnlyTheProgramsOwnStaleTemporariesGoWithTheNextClose) {
    KAM_TestFolder folder;
    const std::string path = folder.Sub("model.k3dm"), user = folder.Sub("notes.txt");
    KAM_TestFolder::WriteBytes(user, "the user's");
    struct Leftover {
        const char* name;
        const char* bytes;
        bool stays;
    };
    const Leftover leftovers[] = {
        {".model.k3dm.kam-save-Ab3dE9", "partial", false},  // a killed writer's, its lock free
        {".model.k3dm.kam-save-zzzzzz", "", false},         // killed before its first write
        {".other.k3dm.kam-save-Ab3dE9", "partial", true},   // another file's
        {".model.k3dm.Ab3dE9", "partial", true},            // a look-alike without the program's mark
        {".model.k3dm.backup", "the user's", true},
        {".model.k3dm.kam-save-Ab3dE", "partial", true},  // not a name a writer makes
        {".model.k3dm.kam-save-Ab3dE9x", "partial", true},
        {".model.k3dm.kam-save-Ab-dE9", "partial", true},
        {"model.k3dm.kam-save-Ab3dE9", "partial", true},
    };
    for (const Leftover& l : leftovers) KAM_TestFolder::WriteBytes(folder.Sub(l.name), l.bytes);
    // Named as ours but not what a writer leaves: a link to the user's file, a second name of it, a
    // folder, and one a live writer holds.
    ASSERT_EQ(::symlink(user.c_str(), folder.Sub(".model.k3dm.kam-save-Symlnk").c_str()), 0);
    ASSERT_EQ(::link(user.c_str(), folder.Sub(".model.k3dm.kam-save-Hrdlnk").c_str()), 0);
    ASSERT_EQ(::mkdir(folder.Sub(".model.k3dm.kam-save-Folder").c_str(), 0755), 0);
    ON_FileArchive live(path.c_str(), ON::write3dm);
    ASSERT_TRUE(live.IsOpen());
    const std::vector<std::string> before = Hidden(folder.Path());
    ASSERT_EQ(before.size(), std::size(leftovers) + 4 - 1);  // the visible look-alike aside
    // A failed write removes nothing but its own temporary.
    {
        ON_FileArchive failed(path.c_str(), ON::write3dm);
        EXPECT_FALSE(failed.WriteObject(nullptr));
        EXPECT_FALSE(failed.Close());
    }
    EXPECT_EQ(Hidden(folder.Path()), before);
    ASSERT_TRUE(WriteArchive(path, Meshes(1, 3, 3, 1.0)));
    for (const Leftover& l : leftovers) {
        SCOPED_TRACE(l.name);
        EXPECT_EQ(::access(folder.Sub(l.name).c_str(), F_OK) == 0, l.stays);
    }
    for (const char* kept :
         {".model.k3dm.kam-save-Symlnk", ".model.k3dm.kam-save-Hrdlnk", ".model.k3dm.kam-save-Folder"})
        EXPECT_EQ(::access(folder.Sub(kept).c_str(), F_OK), 0) << kept;
    EXPECT_EQ(KAM_TestFolder::ReadAll(user), "the user's");
    EXPECT_EQ(Hidden(folder.Path()).size(), before.size() - 2) << "the live writer's temporary kept";
    // The live writer's save still lands.
    EXPECT_TRUE(live.WriteObject(*Meshes(1, 2, 2, 5.0)[0]));
    EXPECT_TRUE(live.Close());
    EXPECT_TRUE(ReadsWhole(path, 1));
}

// Every name a folder takes saves, the longest too (the temporary's name then holds a hash of the
// file's), and a temporary a writer left when it died goes with the next save of that file alone.
TEST(OnFileArchive, NamesOfEveryLengthSaveAndTheirLeftoversGo) {
    KAM_TestFolder folder;
    const Objects objects = Meshes(1, 3, 3, 1.0);
    for (const size_t length : {1, 200, 238, 239, 240, 250, 255}) {
        SCOPED_TRACE(length);
        const std::string name = std::string(length - 1, 'n'), path = folder.Sub(name + "a");
        const std::string sibling = folder.Sub(name + "b");  // the same start, another file
        // Writers that die before Close(): their temporaries stay, unlocked.
        for (const std::string& p : {path, sibling}) {
            const kam_test::ChildEnd died = kam_test::RunInChild([&] {
                ON_FileArchive ar(p.c_str(), ON::write3dm);
                ::_exit(ar.IsOpen() && ar.WriteObject(*objects[0]) ? 0 : 1);  // the archive never destroyed
                return 1;
            });
            ASSERT_TRUE(died.exited && died.code == 0);
        }
        ASSERT_EQ(Hidden(folder.Path()).size(), 2u);
        ASSERT_TRUE(WriteArchive(path, objects));
        EXPECT_TRUE(ReadsWhole(path, 1));
        ASSERT_EQ(Hidden(folder.Path()).size(), 1u) << "the sibling's is kept";
        ASSERT_TRUE(WriteArchive(sibling, objects));
        EXPECT_TRUE(Hidden(folder.Path()).empty());
        std::filesystem::remove(path);
        std::filesystem::remove(sibling);
    }
}

}  // namespace
