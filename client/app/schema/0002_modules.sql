-- Modules that the module message can open: a window class (type '0') or a
-- plug-in library in the Modules folder (type '1').
CREATE TABLE TSysModule (
  ModuleID INTEGER NOT NULL PRIMARY KEY,
  ModuleName VARCHAR(50),
  ModuleType VARCHAR(1),
  UnitName VARCHAR(50)
);
