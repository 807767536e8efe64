#include "support/user_defaults.h"

#include "common/qt_printers.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace velmo;

namespace
{

class UserDefaultsTest : public ::testing::Test
{
  protected:
    QTemporaryDir dir;
    QString path() const { return dir.filePath("defaults.ini"); }
};

TEST_F(UserDefaultsTest, TypedValuesSurviveANewInstanceOnTheSameFile)
{
    const QByteArray json = R"({"G90":{"port":"/dev/ttyUSB0","note":"a, b; \"c\"\nd = e"},"X6100":[1,2.5]})";
    {
        UserDefaults defaults(path());
        defaults.setString("selectedRadioModel", "X6100");
        defaults.setString("digitalOwnCall", "  Ünïcode, with comma = and \"quotes\"  ");
        defaults.setInteger("catBaudRate", 19200);
        defaults.setInteger("big", -9007199254740993LL);
        defaults.setBool("velmo.catReadLockedAfterUnexpectedTX.v1", true);
        defaults.setReal("selectedReceiveAudioHz", 1512.25);
        defaults.setJson("velmoConnectionSettings.v1", json);
        defaults.setString("@leading", "@Variant(not really)");
    }
    UserDefaults reread(path());
    EXPECT_EQ(reread.string("selectedRadioModel"), "X6100");
    EXPECT_EQ(reread.string("digitalOwnCall"), "  Ünïcode, with comma = and \"quotes\"  ");
    EXPECT_EQ(reread.integer("catBaudRate"), 19200);
    EXPECT_EQ(reread.integer("big"), -9007199254740993LL);
    EXPECT_EQ(reread.boolean("velmo.catReadLockedAfterUnexpectedTX.v1"), true);
    EXPECT_EQ(reread.real("selectedReceiveAudioHz"), 1512.25);
    EXPECT_EQ(reread.json("velmoConnectionSettings.v1"), json);
    EXPECT_EQ(reread.string("@leading"), "@Variant(not really)");
}

TEST_F(UserDefaultsTest, MissingOrUnreadableValuesAreAbsent)
{
    UserDefaults defaults(path());
    defaults.setString("word", "hello");
    EXPECT_FALSE(defaults.string("missing").has_value());
    EXPECT_FALSE(defaults.integer("missing").has_value());
    EXPECT_FALSE(defaults.integer("word").has_value());
    EXPECT_FALSE(defaults.boolean("word").has_value());
    EXPECT_FALSE(defaults.real("word").has_value());
    EXPECT_FALSE(defaults.contains("missing"));
}

TEST_F(UserDefaultsTest, HandEditedFileReadsAsText)
{
    QFile file(path());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[General]\nlist=a, b\nflag=YES\noff=0\nnumber=12.75\n");
    file.close();
    UserDefaults defaults(path());
    EXPECT_EQ(defaults.string("list"), "a, b");
    EXPECT_EQ(defaults.boolean("flag"), true);
    EXPECT_EQ(defaults.boolean("off"), false);
    EXPECT_EQ(defaults.integer("number"), 12);
}

TEST_F(UserDefaultsTest, RemoveAndChangeNotifications)
{
    UserDefaults defaults(path());
    QSignalSpy spy(&defaults, &UserDefaults::changed);
    defaults.setString("selectedRadioModel", "G106");
    defaults.setString("selectedRadioModel", "G106"); // same value: no notification
    defaults.setString("selectedRadioModel", "X5105");
    ASSERT_TRUE(defaults.contains("selectedRadioModel"));
    defaults.remove("selectedRadioModel");
    defaults.remove("selectedRadioModel"); // already gone
    EXPECT_FALSE(defaults.contains("selectedRadioModel"));
    EXPECT_EQ(spy.count(), 3);
    EXPECT_EQ(UserDefaults(path()).contains("selectedRadioModel"), false);
}

TEST_F(UserDefaultsTest, StandardInstanceFollowsTheTestFile)
{
    UserDefaults& standard = UserDefaults::standard();
    UserDefaults::setStandardFile(path());
    EXPECT_EQ(&standard, &UserDefaults::standard());
    standard.setString("digitalOwnGrid", "JO65");
    EXPECT_EQ(UserDefaults(path()).string("digitalOwnGrid"), "JO65");
}

} // namespace

namespace
{

// A settings file whose folder is a regular file can never be written, whoever runs the test.
struct UnwritableDefaultsTest : ::testing::Test {
    QTemporaryDir dir;
    QString blocker = dir.filePath("blocker");
    QString path = blocker + "/user-defaults.ini";

    void SetUp() override
    {
        QFile file(blocker);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
};

TEST_F(UnwritableDefaultsTest, EveryWriteReportsTheFailureAndHoldsForTheSession)
{
    UserDefaults defaults(path);
    QSignalSpy changed(&defaults, &UserDefaults::changed);
    EXPECT_EQ(defaults.setBool("locked", true), UserDefaultsError::notWritable);
    EXPECT_EQ(defaults.setString("name", "x"), UserDefaultsError::notWritable);
    EXPECT_EQ(defaults.setInteger("n", 3), UserDefaultsError::notWritable);
    EXPECT_EQ(defaults.setReal("r", 0.5), UserDefaultsError::notWritable);
    EXPECT_EQ(defaults.setJson("j", "{}"), UserDefaultsError::notWritable);
    EXPECT_EQ(defaults.remove("name"), UserDefaultsError::notWritable);
    // Writing the same value again is no success while the file still lacks it.
    EXPECT_EQ(defaults.setBool("locked", true), UserDefaultsError::notWritable);
    EXPECT_EQ(defaults.boolean("locked"), true);
    EXPECT_EQ(changed.count(), 6);
    EXPECT_FALSE(message(UserDefaultsError::notWritable).isEmpty());

    // Once the folder can be made, the next write succeeds and carries the held values with it.
    ASSERT_TRUE(QFile::remove(blocker));
    ASSERT_TRUE(QDir().mkpath(blocker));
    EXPECT_EQ(defaults.setBool("locked", true), std::nullopt);
    EXPECT_EQ(UserDefaults(path).integer("n"), 3);
}

} // namespace
