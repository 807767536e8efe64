/*
 * Tests the store that records an unexpected-transmit incident and locks live CAT reads, persisted
 * through a UserDefaults ini file. A fresh store is unlocked; the first incident recorded wins and
 * survives reopening the file; the incident is saved as JSON with recordedAt in seconds from a
 * fixed reference. Once a store has seen the lock it keeps it, even if the file changes under it,
 * until a later run reads the file again.
 */
#include "cat/cat_read_safety_store.h"
#include "common/qt_printers.h"
#include "support/user_defaults.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace velmo
{
namespace
{

class CATReadSafetyStoreTest : public ::testing::Test
{
  protected:
    QTemporaryDir folder;
    QString file = folder.filePath("defaults.ini");
    UserDefaults defaults{file};
    // Built after defaults, which it reads and writes; member order matters here.
    CATReadSafetyStore store{defaults};
    const QDateTime t1 = QDateTime::fromString("2026-03-04T05:06:07.250Z", Qt::ISODateWithMs);
    const QDateTime t2 = QDateTime::fromString("2026-05-01T00:00:00Z", Qt::ISODate);
};

TEST_F(CATReadSafetyStoreTest, FreshDomainIsUnlocked)
{
    EXPECT_FALSE(store.isLocked());
    EXPECT_EQ(store.incident(), std::nullopt);
}

TEST_F(CATReadSafetyStoreTest, TheFirstIncidentStaysAndTheLockSurvivesARestart)
{
    store.recordUnexpectedTransmit("G90", "/dev/ttyUSB1", t1);
    // A second incident neither replaces the first nor unlocks.
    store.recordUnexpectedTransmit("X6100", "/dev/ttyUSB2", t2);

    // A new process reading the same file.
    UserDefaults reopened(file);
    const CATReadSafetyStore restarted(reopened);
    EXPECT_TRUE(restarted.isLocked());
    EXPECT_EQ(restarted.incident(), (CATReadIncident{"G90", "/dev/ttyUSB1", t1}));
}

TEST_F(CATReadSafetyStoreTest, IncidentDateIsSecondsSinceTwoThousandOne)
{
    const QDateTime reference = QDateTime::fromString("2001-01-01T00:00:00Z", Qt::ISODate);
    EXPECT_EQ((CATReadIncident{"G90", "/dev/ttyUSB1", reference.addSecs(90)})
                  .toJson()
                  .value("recordedAt")
                  .toDouble(),
              90.0);
    // Fractions and negatives are accepted: -0.5 s reads as 500 ms before the reference.
    EXPECT_EQ(CATReadIncident::fromJson(R"({"model":"G90","port":"p","recordedAt":-0.5})"),
              (CATReadIncident{"G90", "p", reference.addMSecs(-500)}));
}

TEST_F(CATReadSafetyStoreTest, LockAndIncidentAreReadTogetherOnly)
{
    // A lock flag with no incident still locks, with incident() empty.
    defaults.setBool(CATReadSafetyStore::lockKey, true);
    EXPECT_TRUE(store.isLocked());
    EXPECT_EQ(store.incident(), std::nullopt);

    defaults.setJson(CATReadSafetyStore::incidentKey, "not json");
    EXPECT_TRUE(store.isLocked());
    EXPECT_EQ(store.incident(), std::nullopt);

    defaults.setJson(CATReadSafetyStore::incidentKey,
                     R"({"model":"G90","port":"/dev/ttyUSB1","recordedAt":0})");
    const std::optional<CATReadIncident> incident = store.incident();
    EXPECT_TRUE(incident.has_value());

    // A flag cleared behind the application's back, or a file read empty while another program rewrites
    // it, unlocks nothing in this run; a later run reads the flag as stored.
    defaults.setBool(CATReadSafetyStore::lockKey, false);
    defaults.remove(CATReadSafetyStore::incidentKey);
    EXPECT_TRUE(store.isLocked());
    // This store keeps answering what it saw before the file changed.
    EXPECT_EQ(store.incident(), incident);
    UserDefaults laterRun(file);
    // A new UserDefaults on the same file sees the cleared flag and the missing incident.
    EXPECT_FALSE(CATReadSafetyStore(laterRun).isLocked());
    EXPECT_EQ(CATReadSafetyStore(laterRun).incident(), std::nullopt);
}

} // namespace
} // namespace velmo
