-- Internal messages between users.
CREATE TABLE TSysMessageManage (
  TheNum {{IDENTITY}},
  TheDate {{DATETIME}} NOT NULL,
  FromUser VARCHAR(20) NOT NULL,
  ToUser VARCHAR(20) NOT NULL,
  Content TEXT,
  Readed SMALLINT NOT NULL DEFAULT 0
);
-- every client looks for its unread messages on each tick
CREATE INDEX IX_TSysMessageManage_To ON TSysMessageManage (ToUser, Readed, FromUser);
-- a conversation and its history
CREATE INDEX IX_TSysMessageManage_From ON TSysMessageManage (FromUser, ToUser, TheNum);
