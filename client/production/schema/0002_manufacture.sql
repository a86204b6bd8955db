-- Production orders: the header, quantities by colour and size, measurement
-- requirements, reference pictures and the order's processes with their
-- piece rates. The detail rows go with their order when it is deleted.
CREATE TABLE TMfrManufacture (
  BillCode VARCHAR(15) NOT NULL PRIMARY KEY,
  BillDate DATE,
  CompanyCode VARCHAR(50),
  StyleCode VARCHAR(50),
  ManufactureDate DATE,
  DeliveryDate DATE,
  OrderNo VARCHAR(50),
  Qty INTEGER,
  ScheduleCode VARCHAR(50),
  EmployeeCode VARCHAR(50),
  FactureMain TEXT,
  PackageDesc TEXT,
  AssistantMaterial TEXT,
  Creater VARCHAR(50),
  Checked SMALLINT NOT NULL DEFAULT 0,
  Checker VARCHAR(50),
  CheckDate DATE,
  PurchaseBillCode VARCHAR(50),
  ContractBillCode VARCHAR(50),
  EmbroiderBillCode VARCHAR(50),
  PrintingBillCode VARCHAR(50),
  Completed SMALLINT NOT NULL DEFAULT 0,
  CompleteDate DATE,
  CutQty INTEGER,
  packagematerial VARCHAR(50),
  ScheduleRemark VARCHAR(255),
  MRPChecked SMALLINT NOT NULL DEFAULT 0,
  MRPChecker VARCHAR(50),
  Remark TEXT
);
CREATE INDEX IX_TMfrManufacture_Delivery ON TMfrManufacture (DeliveryDate);
CREATE INDEX IX_TMfrManufacture_Schedule ON TMfrManufacture (ScheduleCode);
CREATE TABLE TMfrManufactureCSQty (
  ItemCode VARCHAR(50) NOT NULL PRIMARY KEY,
  BillCode VARCHAR(15) NOT NULL REFERENCES TMfrManufacture (BillCode) ON DELETE CASCADE,
  ItemOrder INTEGER,
  ColorCode VARCHAR(50),
  CupCode VARCHAR(50),
  Size1 INTEGER, Size2 INTEGER, Size3 INTEGER, Size4 INTEGER, Size5 INTEGER, Size6 INTEGER,
  Size7 INTEGER, Size8 INTEGER, Size9 INTEGER, Size10 INTEGER, Size11 INTEGER, Size12 INTEGER,
  Size13 INTEGER, Size14 INTEGER, Size15 INTEGER, Size16 INTEGER, Size17 INTEGER, Size18 INTEGER,
  Size19 INTEGER, Size20 INTEGER, Size21 INTEGER, Size22 INTEGER, Size23 INTEGER, Size24 INTEGER
);
CREATE INDEX IX_TMfrManufactureCSQty_Bill ON TMfrManufactureCSQty (BillCode);
CREATE TABLE TMfrManufactureSizeRequire (
  ItemCode VARCHAR(50) NOT NULL PRIMARY KEY,
  BillCode VARCHAR(15) NOT NULL REFERENCES TMfrManufacture (BillCode) ON DELETE CASCADE,
  ItemOrder INTEGER,
  PartName VARCHAR(50),
  CupCode VARCHAR(10),
  Size1 VARCHAR(10), Size2 VARCHAR(10), Size3 VARCHAR(10), Size4 VARCHAR(10), Size5 VARCHAR(10), Size6 VARCHAR(10),
  Size7 VARCHAR(10), Size8 VARCHAR(10), Size9 VARCHAR(10), Size10 VARCHAR(10), Size11 VARCHAR(10), Size12 VARCHAR(10),
  Size13 VARCHAR(10), Size14 VARCHAR(10), Size15 VARCHAR(10), Size16 VARCHAR(10), Size17 VARCHAR(10), Size18 VARCHAR(10),
  Size19 VARCHAR(10), Size20 VARCHAR(10), Size21 VARCHAR(10), Size22 VARCHAR(10), Size23 VARCHAR(10), Size24 VARCHAR(10)
);
CREATE INDEX IX_TMfrManufactureSizeRequire_Bill ON TMfrManufactureSizeRequire (BillCode);
CREATE TABLE TMfrManufacturePattern (
  ItemCode VARCHAR(50) NOT NULL PRIMARY KEY,
  BillCode VARCHAR(15) NOT NULL REFERENCES TMfrManufacture (BillCode) ON DELETE CASCADE,
  ItemOrder INTEGER,
  PatternName VARCHAR(50),
  Pattern {{BLOB}}
);
CREATE INDEX IX_TMfrManufacturePattern_Bill ON TMfrManufacturePattern (BillCode);
-- Process codes are three digits, kept as text so that "007" stays "007".
CREATE TABLE TMfrManufactureProc (
  BillCode VARCHAR(15) NOT NULL REFERENCES TMfrManufacture (BillCode) ON DELETE CASCADE,
  ProcessCode VARCHAR(3) NOT NULL,
  ProcessName VARCHAR(50),
  ProcessType VARCHAR(1) NOT NULL DEFAULT '0',
  IsMain SMALLINT NOT NULL DEFAULT 0,
  IsOut SMALLINT NOT NULL DEFAULT 0,
  IsNotPrint SMALLINT NOT NULL DEFAULT 0,
  IsEnd SMALLINT NOT NULL DEFAULT 0,
  DozenPrice NUMERIC(18, 4),
  UnitPrice NUMERIC(18, 4),
  PRIMARY KEY (BillCode, ProcessCode)
);
