-- The record database ("blank.mdb"): the klokk records and the view the main window shows.
PRAGMA user_version = 1;

-- Times are stored as local wall-clock text with the UTC offset, "yyyy-MM-dd HH:mm:ss+hh:mm",
-- so text order is the local calendar's order and julianday() gives real durations.
CREATE TABLE "Klokk" (
    "RowKey" INTEGER PRIMARY KEY,
    "JobID" TEXT,
    "JobName" TEXT,
    "KlokkInTime" DATETIME,
    "KlokkOutTime" DATETIME
);
CREATE INDEX "KlokkInTime" ON "Klokk" ("KlokkInTime");

-- The last seven days' records and always the newest one, oldest first. klokk_week_start() is
-- registered by the program on every connection: the local text of the present moment less 7 days.
CREATE VIEW "OneWeek" AS
    SELECT "RowKey", "JobID", "JobName", "KlokkInTime", "KlokkOutTime" FROM "Klokk"
    WHERE "KlokkInTime" >= klokk_week_start()
       OR "RowKey" = (SELECT "RowKey" FROM "Klokk" ORDER BY "KlokkInTime" DESC, "RowKey" DESC LIMIT 1)
    ORDER BY "KlokkInTime", "RowKey";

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
