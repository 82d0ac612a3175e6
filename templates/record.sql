-- The record database ("blank.mdb"): the klokk records and the view the main window shows.
-- An index belongs to its table: the SQLite index of the index "KlokkInTime" of "Klokk" is named
-- "Klokk.KlokkInTime".
PRAGMA user_version = 2;

-- Times are stored as local wall-clock text with the UTC offset, "yyyy-MM-dd HH:mm:ss+hh:mm",
-- so text order is the local calendar's order and julianday() gives real durations.
CREATE TABLE "Klokk" (
    "RowKey" INTEGER PRIMARY KEY,
    "JobID" TEXT,
    "JobName" TEXT,
    "KlokkInTime" DATETIME,
    "KlokkOutTime" DATETIME
);
CREATE INDEX "Klokk.KlokkInTime" ON "Klokk" ("KlokkInTime");
-- The newest record by its real moment, found without reading every record.
CREATE INDEX "Klokk.KlokkInMoment" ON "Klokk" (unixepoch("KlokkInTime"), "KlokkInTime", "RowKey");

-- The last seven days' records and always the newest one, oldest first: every record from the
-- earlier of a week ago and the newest record's klokk-in time on, a range of the index on KlokkInTime
-- (the index is named, or the planner would walk every record in the order below). Old and new follow the real moment (unixepoch() reads the offset), not the wall-clock text,
-- which repeats an hour when daylight saving time ends; the wall clock breaks ties, then the row.
-- klokk_week_start() is registered by the program on every connection: the local text of the
-- present moment less 7 days, taken once per statement. Rows are added, changed and deleted
-- through the view's triggers.
CREATE VIEW "OneWeek" AS
    SELECT "RowKey", "JobID", "JobName", "KlokkInTime", "KlokkOutTime" FROM "Klokk" INDEXED BY "Klokk.KlokkInTime"
    WHERE "KlokkInTime" >= min(klokk_week_start(), (SELECT "KlokkInTime" FROM "Klokk"
        ORDER BY unixepoch("KlokkInTime") DESC, "KlokkInTime" DESC, "RowKey" DESC LIMIT 1))
    ORDER BY unixepoch("KlokkInTime"), "KlokkInTime", "RowKey";

CREATE TRIGGER "OneWeekInsert" INSTEAD OF INSERT ON "OneWeek" BEGIN
    INSERT INTO "Klokk" ("JobID", "JobName", "KlokkInTime", "KlokkOutTime")
    VALUES (NEW."JobID", NEW."JobName", NEW."KlokkInTime", NEW."KlokkOutTime");
END;

CREATE TRIGGER "OneWeekUpdate" INSTEAD OF UPDATE ON "OneWeek" BEGIN
    UPDATE "Klokk" SET "JobID" = NEW."JobID", "JobName" = NEW."JobName",
        "KlokkInTime" = NEW."KlokkInTime", "KlokkOutTime" = NEW."KlokkOutTime"
    WHERE "RowKey" = OLD."RowKey";
END;

CREATE TRIGGER "OneWeekDelete" INSTEAD OF DELETE ON "OneWeek" BEGIN
    DELETE FROM "Klokk" WHERE "RowKey" = OLD."RowKey";
END;

-- The summaries walk a period's records month by month, job by job and day by day through
-- "KlokkMonthJobs", which also holds each record's length in seconds, so that a period is one range of
-- the index and the groups of each month come in index order; the few records klokked out before they
-- were klokked in are found through "KlokkBackwards". The fixed planner statistics are those of a large
-- record database, so that every file, however small, gets that plan.
CREATE INDEX "Klokk.KlokkMonthJobs" ON "Klokk" (substr("KlokkInTime", 1, 7), "JobID", "JobName",
    substr("KlokkInTime", 1, 10), "KlokkInTime", "KlokkOutTime", unixepoch("KlokkOutTime") - unixepoch("KlokkInTime"));
CREATE INDEX "Klokk.KlokkBackwards" ON "Klokk" ("KlokkInTime") WHERE "KlokkOutTime" < "KlokkInTime";
ANALYZE;
INSERT INTO "sqlite_stat1" ("tbl", "idx", "stat") VALUES
    ('Klokk', 'Klokk.KlokkInTime', '1000000 1'),
    ('Klokk', 'Klokk.KlokkInMoment', '1000000 1 1 1'),
    ('Klokk', 'Klokk.KlokkMonthJobs', '1000000 8000 1600 1600 270 1 1 1'),
    ('Klokk', 'Klokk.KlokkBackwards', '10 1');
