-- Each client's poll reads only its own unread rows: the index holds just
-- those, with the sender and number the poll returns, so read messages of
-- the whole office never enter it.
CREATE INDEX IX_TSysMessageManage_Unread ON TSysMessageManage (ToUser, FromUser, TheNum) WHERE Readed = 0;
-- Messages of users deleted before deleting a user took them along; polling
-- no longer looks for them.
DELETE FROM TSysMessageManage WHERE ToUser NOT IN (SELECT UserCode FROM TSysUser)
  OR FromUser NOT IN (SELECT UserCode FROM TSysUser);
