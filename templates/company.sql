-- The company database ("Blank Jobs.mdb"): the company job list and one row per user.
-- Inbox tables and per-user columns of Users are created by the program.
PRAGMA user_version = 1;

CREATE TABLE "Projects" (
    "JobID" TEXT COLLATE NOCASE,
    "JobName" TEXT
);
CREATE INDEX "JobID" ON "Projects" ("JobID");

CREATE TABLE "Users" (
    "User" TEXT COLLATE NOCASE,
    "FullName" TEXT,
    "State" SMALLINT,
    "Comment" TEXT
);
CREATE INDEX "User" ON "Users" ("User");
