-- Order templates: the header, quantities by colour and size, measurement
-- requirements per garment part, and reference pictures. The detail rows go
-- with their template when it is deleted.
CREATE TABLE TTemplate (
  BillCode VARCHAR(15) NOT NULL PRIMARY KEY,
  BillDate DATE,
  CompanyCode VARCHAR(50),
  StyleCode VARCHAR(50),
  DeliveryDate DATE,
  OrderNo VARCHAR(50),
  Qty INTEGER,
  TemplateClassCode VARCHAR(50),
  ScheduleCode VARCHAR(50),
  EmployeeCode VARCHAR(50),
  FactureDesc TEXT,
  PackageDesc TEXT,
  AssistantMaterial TEXT,
  CustomerRemark TEXT,
  Creater VARCHAR(50),
  Checked SMALLINT NOT NULL DEFAULT 0,
  Checker VARCHAR(50),
  CheckDate DATE,
  CompanyRemark TEXT,
  PackageMaterial VARCHAR(50),
  CompanyStyleCode VARCHAR(50)
);
CREATE INDEX IX_TTemplate_Delivery ON TTemplate (DeliveryDate);
CREATE INDEX IX_TTemplate_Schedule ON TTemplate (ScheduleCode);
CREATE TABLE TTemplateCSQty (
  ItemCode VARCHAR(50) NOT NULL PRIMARY KEY,
  BillCode VARCHAR(15) NOT NULL REFERENCES TTemplate (BillCode) ON DELETE CASCADE,
  ItemOrder INTEGER,
  ColorCode VARCHAR(50),
  CupCode VARCHAR(10),
  Size1 INTEGER, Size2 INTEGER, Size3 INTEGER, Size4 INTEGER, Size5 INTEGER, Size6 INTEGER,
  Size7 INTEGER, Size8 INTEGER, Size9 INTEGER, Size10 INTEGER, Size11 INTEGER, Size12 INTEGER,
  Size13 INTEGER, Size14 INTEGER, Size15 INTEGER, Size16 INTEGER, Size17 INTEGER, Size18 INTEGER,
  Size19 INTEGER, Size20 INTEGER, Size21 INTEGER, Size22 INTEGER, Size23 INTEGER, Size24 INTEGER
);
CREATE INDEX IX_TTemplateCSQty_Bill ON TTemplateCSQty (BillCode);
CREATE TABLE TTemplateSizeRequire (
  ItemCode VARCHAR(50) NOT NULL PRIMARY KEY,
  BillCode VARCHAR(15) NOT NULL REFERENCES TTemplate (BillCode) ON DELETE CASCADE,
  ItemOrder INTEGER,
  PartName VARCHAR(50),
  CupCode VARCHAR(10),
  Size1 VARCHAR(10), Size2 VARCHAR(10), Size3 VARCHAR(10), Size4 VARCHAR(10), Size5 VARCHAR(10), Size6 VARCHAR(10),
  Size7 VARCHAR(10), Size8 VARCHAR(10), Size9 VARCHAR(10), Size10 VARCHAR(10), Size11 VARCHAR(10), Size12 VARCHAR(10),
  Size13 VARCHAR(10), Size14 VARCHAR(10), Size15 VARCHAR(10), Size16 VARCHAR(10), Size17 VARCHAR(10), Size18 VARCHAR(10),
  Size19 VARCHAR(10), Size20 VARCHAR(10), Size21 VARCHAR(10), Size22 VARCHAR(10), Size23 VARCHAR(10), Size24 VARCHAR(10)
);
CREATE INDEX IX_TTemplateSizeRequire_Bill ON TTemplateSizeRequire (BillCode);
CREATE TABLE TTemplatePattern (
  ItemCode VARCHAR(50) NOT NULL PRIMARY KEY,
  BillCode VARCHAR(15) NOT NULL REFERENCES TTemplate (BillCode) ON DELETE CASCADE,
  ItemOrder INTEGER,
  PatternName VARCHAR(50),
  Pattern {{BLOB}}
);
CREATE INDEX IX_TTemplatePattern_Bill ON TTemplatePattern (BillCode);
