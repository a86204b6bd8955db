-- Payroll items: one row per payroll column F01 … F50, of four kinds
-- ('0' typed, '1' summed from a data source, '2' formula, '3' base salary).
-- A formula is kept as typed and read by the client's own formula parser.
CREATE TABLE TPrItem (
  ItemCode VARCHAR(3) NOT NULL PRIMARY KEY,
  CountGrade SMALLINT NOT NULL DEFAULT 0,
  ItemName VARCHAR(50),
  ItemType VARCHAR(1) NOT NULL DEFAULT '0',
  DefaultValue {{MONEY}} NOT NULL DEFAULT 0,
  DataSourceCode VARCHAR(50),
  Expression VARCHAR(255),
  ItemOrder INTEGER NOT NULL DEFAULT 0,
  Used SMALLINT NOT NULL DEFAULT 0,
  DecimalNum SMALLINT NOT NULL DEFAULT 2,
  CONSTRAINT CK_TPrItem_Code CHECK (LENGTH(ItemCode) = 3 AND SUBSTR(ItemCode, 1, 1) = 'F'
    AND SUBSTR(ItemCode, 2, 1) IN ('0', '1', '2', '3', '4', '5')
    AND SUBSTR(ItemCode, 3, 1) IN ('0', '1', '2', '3', '4', '5', '6', '7', '8', '9')
    AND ItemCode <> 'F00' AND (SUBSTR(ItemCode, 2, 1) <> '5' OR ItemCode = 'F50')),
  CONSTRAINT CK_TPrItem_Type CHECK (ItemType IN ('0', '1', '2', '3')),
  CONSTRAINT CK_TPrItem_Grade CHECK (CountGrade >= 0 AND DecimalNum >= 0)
);
CREATE TABLE TPrDataSource (
  ItemCode VARCHAR(50) NOT NULL PRIMARY KEY,
  ItemName VARCHAR(50),
  TableName VARCHAR(50),
  FieldName VARCHAR(50)
);
CREATE TABLE TPrPayrollType (
  PayrollTypeCode VARCHAR(1) NOT NULL PRIMARY KEY,
  PayrollTypeName VARCHAR(50)
);
-- The fifty columns exist from the start, unused until configured.
INSERT INTO TPrItem (ItemCode, ItemName, ItemOrder) VALUES
  ('F01', 'F01', 1), ('F02', 'F02', 2), ('F03', 'F03', 3), ('F04', 'F04', 4), ('F05', 'F05', 5),
  ('F06', 'F06', 6), ('F07', 'F07', 7), ('F08', 'F08', 8), ('F09', 'F09', 9), ('F10', 'F10', 10),
  ('F11', 'F11', 11), ('F12', 'F12', 12), ('F13', 'F13', 13), ('F14', 'F14', 14), ('F15', 'F15', 15),
  ('F16', 'F16', 16), ('F17', 'F17', 17), ('F18', 'F18', 18), ('F19', 'F19', 19), ('F20', 'F20', 20),
  ('F21', 'F21', 21), ('F22', 'F22', 22), ('F23', 'F23', 23), ('F24', 'F24', 24), ('F25', 'F25', 25),
  ('F26', 'F26', 26), ('F27', 'F27', 27), ('F28', 'F28', 28), ('F29', 'F29', 29), ('F30', 'F30', 30),
  ('F31', 'F31', 31), ('F32', 'F32', 32), ('F33', 'F33', 33), ('F34', 'F34', 34), ('F35', 'F35', 35),
  ('F36', 'F36', 36), ('F37', 'F37', 37), ('F38', 'F38', 38), ('F39', 'F39', 39), ('F40', 'F40', 40),
  ('F41', 'F41', 41), ('F42', 'F42', 42), ('F43', 'F43', 43), ('F44', 'F44', 44), ('F45', 'F45', 45),
  ('F46', 'F46', 46), ('F47', 'F47', 47), ('F48', 'F48', 48), ('F49', 'F49', 49), ('F50', 'F50', 50);
