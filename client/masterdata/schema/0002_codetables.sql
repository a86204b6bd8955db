-- The small reference lists, each a code and a name.
CREATE TABLE TColor (
  ColorCode VARCHAR(50) NOT NULL PRIMARY KEY,
  ColorName VARCHAR(50),
  ColorValue INTEGER
);
CREATE TABLE TDepartment (
  DepartmentCode VARCHAR(50) NOT NULL PRIMARY KEY,
  DepartmentName VARCHAR(50),
  Manager VARCHAR(50)
);
CREATE TABLE TWorkClass (
  WorkClassCode VARCHAR(50) NOT NULL PRIMARY KEY,
  WorkClassName VARCHAR(50),
  Manager VARCHAR(50),
  DepartmentCode VARCHAR(50)
);
-- Work classes with their department's name; a missing department leaves it NULL.
CREATE VIEW VWorkClass AS
  SELECT w.WorkClassCode, w.WorkClassName, w.Manager, w.DepartmentCode, d.DepartmentName
  FROM TWorkClass w LEFT JOIN TDepartment d ON d.DepartmentCode = w.DepartmentCode;
CREATE TABLE TWareHouse (
  WareHouseCode VARCHAR(50) NOT NULL PRIMARY KEY,
  WareHouseName VARCHAR(50),
  WareHousePlace VARCHAR(255)
);
CREATE TABLE TFactory (
  FactoryCode VARCHAR(50) NOT NULL PRIMARY KEY,
  FactoryName VARCHAR(50),
  Tel VARCHAR(50),
  Linkman VARCHAR(50),
  Address VARCHAR(255)
);
CREATE TABLE TProcessClass (
  ProcessClassCode VARCHAR(50) NOT NULL PRIMARY KEY,
  ProcessClassName VARCHAR(50)
);
-- Three characters; not blank-padded, so that both engines read back what was written.
CREATE TABLE TProcess (
  ProcessCode VARCHAR(3) NOT NULL PRIMARY KEY,
  ProcessName VARCHAR(50),
  ProcessClassCode VARCHAR(50)
);
CREATE INDEX IX_TProcess_Class ON TProcess (ProcessClassCode);
-- Class trees: a top-level class has the empty string as its parent; a new
-- class left without one becomes top-level instead of unreachable.
CREATE TABLE TStyleClass (
  StyleClassCode VARCHAR(50) NOT NULL PRIMARY KEY,
  StyleClassName VARCHAR(50),
  ParentStyleClassCode VARCHAR(50) DEFAULT ''
);
CREATE TABLE TMaterialClass (
  MaterialClassCode VARCHAR(50) NOT NULL PRIMARY KEY,
  MaterialClassName VARCHAR(50),
  ParentMaterialClassCode VARCHAR(50) DEFAULT ''
);
CREATE TABLE TTemplateClass (
  TemplateClassCode VARCHAR(50) NOT NULL PRIMARY KEY,
  TemplateClassName VARCHAR(50)
);
CREATE TABLE TCurrency (
  CurrencyCode VARCHAR(50) NOT NULL PRIMARY KEY,
  CurrencyName VARCHAR(50)
);
CREATE TABLE TSettleMode (
  SettleModeCode VARCHAR(50) NOT NULL PRIMARY KEY,
  SettleModeName VARCHAR(50)
);
CREATE TABLE TDeliveryType (
  DeliveryTypeCode VARCHAR(50) NOT NULL PRIMARY KEY,
  DeliveryTypeName VARCHAR(50)
);
