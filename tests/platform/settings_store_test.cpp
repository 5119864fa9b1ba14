/*
 * Checks that a SettingsStore carries typed values across restarts, and what becomes of the file
 * and the values when the file is damaged or its place cannot be written. A restart is played out
 * by opening a second store on the same path, so the values have to travel through the file and
 * not through memory. Loading happens in the constructor, which is why damage is planted before
 * the store is made. A successful set call writes the file at once, and lastWriteOk tells whether
 * the write worked.
 */
#include "engine/platform/settings_store.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <filesystem>
#include <random>

#include "platform/test_support.h"

namespace fs = std::filesystem;
using eng::SettingsStore;
using testing_support::ErrorLog;
using testing_support::readText;
using testing_support::ScratchDir;
using testing_support::writeText;

namespace {

class SettingsStoreTest : public ::testing::Test {
 protected:
  ScratchDir dir;
  ErrorLog errors;
  // Built from dir, so it must stay declared after it: members are initialised in declaration
  // order.
  std::string file = dir / "settings.txt";

  // Writes a few values of each type through one store, so a damaged copy has something to lose.
  std::string writeSample() {
    SettingsStore store(file);
    store.setBool("isMusicOn", true);
    store.setInt("count", 1234);
    store.setFloat("volume", 0.25f);
    store.setString("name", "Pat = Sam\\");
    // The text is read before the store is destroyed, so this relies on the set calls having
    // written already, not on the destructor.
    return readText(file);
  }
};

TEST_F(SettingsStoreTest, EveryTypeReadsBackAfterRestartIncludingAwkwardKeysAndStrings) {
  const std::vector<std::pair<std::string, std::string>> strings = {
      {"plain", "hello"},
      {"empty", ""},
      {"newlines", "line one\nline two\r\n"},
      {"equals = in key", "a = b = c"},
      {"#looks like a comment", "# not a comment"},
      {"back\\slash", "C:\\path\\"},
      {" spaced key ", "  padded value  "},
      {"tabs\tand\x01control", "\t\x02\x7f"},
      {"unicode", "Grüße, 車"},
      {"type:lookalike", "int:5"},
  };
  const std::vector<std::pair<std::string, int>> ints = {{"zero", 0}, {"min", INT_MIN}, {"max", INT_MAX}, {"neg", -7}};
  // These are compared exactly after the restart, so the text form must carry enough digits to
  // give back the same float, even for 0.1 and 1/3, which binary cannot hold exactly.
  const std::vector<std::pair<std::string, float>> floats = {
      {"tenth", 0.1f}, {"tiny", 1e-30f}, {"big", 3.4e38f}, {"negzero", -0.0f}, {"third", 1.0f / 3}};
  {
    SettingsStore store(file);
    for (const auto& [k, v] : strings) store.setString(k, v);
    for (const auto& [k, v] : ints) store.setInt(k, v);
    for (const auto& [k, v] : floats) store.setFloat(k, v);
    store.setBool("yes", true);
    store.setBool("no", false);
    EXPECT_TRUE(store.lastWriteOk());
  }
  SettingsStore again(file);
  for (const auto& [k, v] : strings) EXPECT_EQ(again.getString(k), v) << k;
  for (const auto& [k, v] : ints) EXPECT_EQ(again.getInt(k), v) << k;
  for (const auto& [k, v] : floats) {
    EXPECT_EQ(again.getFloat(k), v) << k;
    // -0.0f == 0.0f is true, so the comparison above cannot see a lost minus sign.
    EXPECT_EQ(std::signbit(again.getFloat(k)), std::signbit(v)) << k;
  }
  EXPECT_TRUE(again.getBool("yes"));
  EXPECT_FALSE(again.getBool("no"));
  EXPECT_EQ(errors.count(), 0u) << errors.joined();
}

TEST_F(SettingsStoreTest, FileIsReadableTextOneSettingPerLine) {
  std::string text = writeSample();
  EXPECT_NE(text.find("\nisMusicOn = bool:true\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\ncount = int:1234\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\nvolume = float:0.25\n"), std::string::npos) << text;
  // The value's single backslash is doubled in the file, while its = is written as it is and must
  // not be taken for the separator when read.
  EXPECT_NE(text.find("\nname = string:Pat = Sam\\\\\n"), std::string::npos) << text;
}

TEST_F(SettingsStoreTest, MissingKeysAndOtherTypesReadDefaults) {
  writeSample();
  SettingsStore store(file);
  EXPECT_FALSE(store.getBool("never"));
  EXPECT_EQ(store.getInt("never"), 0);
  EXPECT_EQ(store.getFloat("never"), 0.0f);
  EXPECT_EQ(store.getString("never"), "");
  // A key written as one type is not reinterpreted as another.
  EXPECT_EQ(store.getInt("isMusicOn"), 0);
  EXPECT_FALSE(store.getBool("count"));
  EXPECT_EQ(store.getString("volume"), "");
  EXPECT_EQ(errors.count(), 0u);
}

TEST_F(SettingsStoreTest, FreshInstallHasNoFileAndNoMessage) {
  SettingsStore store(file);
  EXPECT_FALSE(store.getBool("isGameLaunchFirstTime"));
  // Neither opening nor reading may create the file. A missing file is a normal start without a
  // message, whereas an existing empty one counts as damaged further down.
  EXPECT_FALSE(fs::exists(file));
  EXPECT_EQ(errors.count(), 0u);
}

TEST_F(SettingsStoreTest, ObserverSeesEveryWriteAsText) {
  SettingsStore store(file);
  std::vector<std::pair<std::string, std::string>> seen;
  store.onWrite = [&](const std::string& k, const std::string& v) { seen.emplace_back(k, v); };
  store.setBool("b", true);
  store.setBool("b", false);
  store.setInt("i", -5);
  store.setFloat("f", 0.5f);
  store.setString("s", "two\nlines");
  // The observer gets the value alone, without the type prefix or the escapes used in the file:
  // the string keeps its real line break.
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"b", "true"}, {"b", "false"}, {"i", "-5"}, {"f", "0.5"}, {"s", "two\nlines"}};
  EXPECT_EQ(seen, expected);
}

// Every cut of a good file short of its last newline is caught by the closing line.
TEST_F(SettingsStoreTest, EveryTruncationReadsDefaultsAndKeepsTheDamagedBytes) {
  const std::string good = writeSample();
  ASSERT_GT(good.size(), 20u);
  // cut is the number of bytes kept. For a 100-byte file it would run from 0, an empty file, to
  // 98, which drops the final newline and the last character of the closing line; 99 is the
  // harmless case tested after the loop.
  for (size_t cut = 0; cut + 1 < good.size(); ++cut) {
    SCOPED_TRACE("cut at " + std::to_string(cut));
    writeText(file, good.substr(0, cut));
    // A copy left from the previous round would push the next one to another name, and the check
    // below would read the wrong bytes.
    fs::remove(file + ".bad");
    errors.messages.clear();
    SettingsStore store(file);
    EXPECT_FALSE(store.getBool("isMusicOn"));
    EXPECT_EQ(store.getInt("count"), 0);
    ASSERT_EQ(errors.count(), 1u) << errors.joined();
    EXPECT_NE(errors.messages[0].find(file), std::string::npos);
    EXPECT_EQ(readText(file + ".bad"), good.substr(0, cut));
  }
  // Only the final newline may go missing without losing anything.
  writeText(file, good.substr(0, good.size() - 1));
  errors.messages.clear();
  SettingsStore store(file);
  EXPECT_EQ(store.getInt("count"), 1234);
  EXPECT_EQ(errors.count(), 0u);
}

TEST_F(SettingsStoreTest, GarbageReadsDefaultsIsKeptAsideAndTheNextWriteRepairsTheFile) {
  std::mt19937 rng(7);
  std::string randomBytes;
  for (int i = 0; i < 300; ++i) randomBytes += static_cast<char>(rng());
  const std::string good = writeSample();
  // The cases from "no equals" to "empty key" end in the proper closing line, so the named defect
  // is what gets them rejected. The NUL case is 32 bytes long: 22 for the setting, 3 NULs, 6 for
  // the closing line and the literal's own terminator. The oversized one holds only comment lines,
  // so its size is the sole reason to refuse it.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"random bytes", randomBytes},
      {"binary with NUL", std::string("isMusicOn = bool:true\n\0\0\0# end\n", 32)},
      {"no equals", "# header\njust some words\n# end\n"},
      {"bad bool", "isMusicOn = bool:yes\n# end\n"},
      {"bad int", "count = int:12abc\n# end\n"},
      {"int out of range", "count = int:99999999999\n# end\n"},
      {"unknown type", "x = colour:red\n# end\n"},
      {"bad escape", "x = string:a\\qb\n# end\n"},
      {"empty key", " = bool:true\n# end\n"},
      {"text after end", good + "isMusicOn = bool:false\n"},
      {"empty file", ""},
      {"over 1 MB", "# Garage Pals settings\n" + std::string(1 << 20, '#') + "\n# end\n"},
  };
  for (const auto& [what, bytes] : cases) {
    SCOPED_TRACE(what);
    writeText(file, bytes);
    fs::remove(file + ".bad");
    errors.messages.clear();
    SettingsStore store(file);
    EXPECT_FALSE(store.getBool("isMusicOn"));
    EXPECT_EQ(errors.count(), 1u) << errors.joined();
    EXPECT_EQ(readText(file + ".bad"), bytes);

    // Loading a damaged file must not block saving: this first write makes a complete new file,
    // which the second store below reads without a message.
    store.setBool("isSoundOn", true);
    EXPECT_TRUE(store.lastWriteOk());
    EXPECT_EQ(readText(file + ".bad"), bytes);  // the copy survives the repair
    errors.messages.clear();
    SettingsStore repaired(file);
    EXPECT_TRUE(repaired.getBool("isSoundOn"));
    EXPECT_EQ(errors.count(), 0u) << errors.joined();
  }
}

// Where the settings file should be, a named pipe (which a blocking open would wait on for ever):
// one message naming it, the defaults, kept in memory; no save ever puts a file in its place.
TEST_F(SettingsStoreTest, ANamedPipeAsTheSettingsFileIsNamedOnceAndNeverReplaced) {
  if (testing_support::makeNotRegularFile(file) != "named pipe") GTEST_SKIP() << "no named pipes in folders here";
  {
    SettingsStore store(file);
    ASSERT_EQ(errors.count(), 1u) << errors.joined();
    EXPECT_NE(errors.messages[0].find(file), std::string::npos) << errors.messages[0];
    EXPECT_NE(errors.messages[0].find("named pipe"), std::string::npos) << errors.messages[0];
    store.setBool("isMusicOn", true);
    store.setBool("isSoundOn", true);
    EXPECT_FALSE(store.lastWriteOk());
    EXPECT_TRUE(store.getBool("isMusicOn"));
  }
  // Checked after the store is gone, so its destructor is covered too. The count is still one
  // because the two failed saves add nothing to the message from opening.
  EXPECT_TRUE(fs::is_fifo(file));
  EXPECT_EQ(errors.count(), 1u) << errors.joined();
}

// A value that would make the file too large to read back is refused: the settings written
// before it are all there at the next start, and nothing is called damaged.
TEST_F(SettingsStoreTest, AValueTooLargeForTheFileIsRefusedAndNothingIsLost) {
  writeSample();
  {
    SettingsStore store(file);
    // The value alone is 1 << 20 = 1,048,576 characters. The refusal must name the key and leave
    // the store usable, as the next write shows.
    store.setString("name", std::string(1 << 20, 'x'));
    ASSERT_EQ(errors.count(), 1u) << errors.joined();
    EXPECT_NE(errors.messages[0].find("\"name\""), std::string::npos) << errors.messages[0];
    EXPECT_EQ(store.getString("name"), "Pat = Sam\\") << "the old value stays";
    store.setString("name", std::string(1000, 'y'));  // a sensible one still goes in
    EXPECT_TRUE(store.lastWriteOk());
  }
  errors.messages.clear();
  SettingsStore again(file);
  EXPECT_EQ(errors.count(), 0u) << errors.joined();
  EXPECT_EQ(again.getString("name"), std::string(1000, 'y'));
  EXPECT_EQ(again.getInt("count"), 1234);
  EXPECT_FALSE(fs::exists(file + ".bad"));
}

// A second damaged file never takes the place of the first one put aside: each keeps its bytes.
TEST_F(SettingsStoreTest, EachDamagedFileIsKeptAsideUnderANameOfItsOwn) {
  // None of these has the closing line, so each counts as damaged. The store moves the file aside
  // while opening, which leaves the path free for the next round.
  const std::string damaged[] = {"first damage\n", "second damage\n", "third damage\n"};
  for (const std::string& bytes : damaged) {
    writeText(file, bytes);
    errors.messages.clear();
    SettingsStore store(file);
    EXPECT_EQ(errors.count(), 1u) << errors.joined();
  }
  EXPECT_EQ(readText(file + ".bad"), damaged[0]);
  EXPECT_EQ(readText(file + ".bad.2"), damaged[1]);
  EXPECT_EQ(readText(file + ".bad.3"), damaged[2]);
  // The log is cleared on each round, so this is the third message alone; it has to give the name
  // really used, not plain .bad.
  EXPECT_NE(errors.joined().find(file + ".bad.3"), std::string::npos) << errors.joined();
  EXPECT_FALSE(fs::exists(file));
}

TEST_F(SettingsStoreTest, HandEditedFileWithCommentsBlankLinesAndCrlfReads) {
  // Blank lines after the closing line are accepted, unlike the setting placed after it in the
  // damaged cases. Spaces around = are optional, and the \r before each line break must not become
  // part of a value.
  writeText(file, "# my settings\r\n\r\nisMusicOn=bool:true\r\n   count   =   int:3\r\n# end\r\n\r\n");
  SettingsStore store(file);
  EXPECT_TRUE(store.getBool("isMusicOn"));
  EXPECT_EQ(store.getInt("count"), 3);
  EXPECT_EQ(errors.count(), 0u) << errors.joined();
}

TEST_F(SettingsStoreTest, UnwritableDirectoryLogsOnceKeepsValuesInMemoryAndRecovers) {
  // Tests run as root, where permissions stop nothing; a directory under a regular file can
  // never be created or written.
  writeText(dir / "plain", "I am a file");
  std::string blocked = dir / "plain/settings.txt";
  SettingsStore store(blocked);
  int observed = 0;
  store.onWrite = [&](const std::string&, const std::string&) { ++observed; };
  store.setBool("isGameLaunchFirstTime", true);
  store.setBool("isMusicOn", true);
  store.setInt("count", 9);
  EXPECT_FALSE(store.lastWriteOk());
  ASSERT_EQ(errors.count(), 1u) << errors.joined();
  EXPECT_NE(errors.messages[0].find(dir / "plain"), std::string::npos) << errors.messages[0];
  EXPECT_NE(errors.messages[0].find("Not a directory"), std::string::npos) << errors.messages[0];
  EXPECT_EQ(observed, 3);
  EXPECT_TRUE(store.getBool("isMusicOn"));
  EXPECT_EQ(store.getInt("count"), 9);

  // Once the place can be written, the next write saves everything kept so far.
  fs::remove(dir / "plain");
  fs::create_directory(dir / "plain");
  // One more set is enough to recover: the whole collection is written, so the three values from
  // the failed saves reach the disk with it.
  store.setBool("isSoundOn", true);
  EXPECT_TRUE(store.lastWriteOk());
  SettingsStore reread(blocked);
  EXPECT_TRUE(reread.getBool("isGameLaunchFirstTime"));
  EXPECT_EQ(reread.getInt("count"), 9);
  EXPECT_EQ(errors.count(), 1u) << errors.joined();
}

TEST_F(SettingsStoreTest, AnUnusableDirectoryAlreadyReportedStaysAtThatOneMessage) {
  writeText(dir / "plain", "I am a file");
  // The flag silences only the log; the failure still shows in lastWriteOk.
  SettingsStore store(dir / "plain/settings.txt", /*quietWriteFailures=*/true);
  store.setBool("isMusicOn", true);
  EXPECT_FALSE(store.lastWriteOk());
  EXPECT_TRUE(store.getBool("isMusicOn"));
  EXPECT_EQ(errors.count(), 0u) << errors.joined();
}

TEST_F(SettingsStoreTest, EmptyKeyIsRefusedWithOneMessage) {
  SettingsStore store(file);
  // A line with an empty key counts as damage when read, so letting one in would cost the whole
  // file at the next start.
  store.setBool("", true);
  EXPECT_EQ(errors.count(), 1u);
  EXPECT_FALSE(fs::exists(file));
}

}  // namespace
