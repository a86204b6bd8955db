-- Users. Older databases have the table already, made by the client's own
-- scripts: it is left as it is.
CREATE TABLE IF NOT EXISTS TSysUser (
  UserCode VARCHAR(20) NOT NULL PRIMARY KEY,
  UserName VARCHAR(50),
  Pwd VARCHAR(128) NOT NULL DEFAULT '',   -- an Argon2id hash, or empty for an empty password
  IsAdmin SMALLINT NOT NULL DEFAULT 0,
  Stopped SMALLINT NOT NULL DEFAULT 0,
  Pass VARCHAR(20),
  UserGroup VARCHAR(100),
  Landing SMALLINT NOT NULL DEFAULT 0,
  TenNum VARCHAR(50),
  HandsetNum VARCHAR(50),
  Remark VARCHAR(50)
);
