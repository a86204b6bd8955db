-- User groups, rights per module of users and groups, and the menu tree.
CREATE TABLE TUserGroup (
  GroupName VARCHAR(50) NOT NULL PRIMARY KEY,
  GroupDescription VARCHAR(50)
);
-- A new rights row grants nothing until an administrator ticks it.
CREATE TABLE TSysUserPurview (
  UserCode VARCHAR(20) NOT NULL,
  ModuleID VARCHAR(50) NOT NULL,
  PurviewBrow SMALLINT NOT NULL DEFAULT 0,
  PurviewAddNew SMALLINT NOT NULL DEFAULT 0,
  PurviewDel SMALLINT NOT NULL DEFAULT 0,
  PurviewAlter SMALLINT NOT NULL DEFAULT 0,
  PurviewPrint SMALLINT NOT NULL DEFAULT 0,
  PurviewCheck SMALLINT NOT NULL DEFAULT 0,
  PRIMARY KEY (UserCode, ModuleID)
);
CREATE TABLE TUserGroupPurview (
  GroupName VARCHAR(50) NOT NULL,
  ModuleID VARCHAR(50) NOT NULL,
  PurviewBrow SMALLINT NOT NULL DEFAULT 0,
  PurviewAddNew SMALLINT NOT NULL DEFAULT 0,
  PurviewDel SMALLINT NOT NULL DEFAULT 0,
  PurviewAlter SMALLINT NOT NULL DEFAULT 0,
  PurviewPrint SMALLINT NOT NULL DEFAULT 0,
  PurviewCheck SMALLINT NOT NULL DEFAULT 0,
  PRIMARY KEY (GroupName, ModuleID)
);
CREATE TABLE TSysMenu (
  MenuCode VARCHAR(50) NOT NULL PRIMARY KEY,
  MenuCaption VARCHAR(50),
  ModuleID INTEGER,
  ParentMenuCode VARCHAR(50),
  Stopped SMALLINT NOT NULL DEFAULT 0,
  MenuCaption1 TEXT
);
CREATE INDEX IX_TSysMenu_Parent ON TSysMenu (ParentMenuCode);
-- The modules table is the client's; the view below needs it even where
-- only this area's tables were made. An existing table is left as it is.
CREATE TABLE IF NOT EXISTS TSysModule (
  ModuleID INTEGER NOT NULL PRIMARY KEY,
  ModuleName VARCHAR(50),
  ModuleType VARCHAR(1),
  UnitName VARCHAR(50)
);
-- A user's rights with the module each row is for: the rights check finds
-- a window by its unit name here.
CREATE VIEW VWUserPurview AS
SELECT p.UserCode, p.ModuleID, m.ModuleName, m.ModuleType, m.UnitName,
       p.PurviewBrow, p.PurviewAddNew, p.PurviewDel, p.PurviewAlter, p.PurviewPrint, p.PurviewCheck
FROM TSysUserPurview p
LEFT JOIN TSysModule m ON CAST(m.ModuleID AS VARCHAR(50)) = p.ModuleID;
