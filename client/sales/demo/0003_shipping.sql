-- Shipments and invoices of the demo sale orders, and the packing list of
-- the first production order. Two shipments are approved and owed by their
-- customers (see the receivables ledger in the next script).
INSERT INTO TShipmentH (BillCode, BillDate, CompanyCode, EmployeeCode, Remark, DeliveryAddress, Creater, Checked, Checker, CheckDate) VALUES
  ('CH2026-1201', '2026-12-02', 'C001', '李明', '衬衫第一批，客户QC已验货', '上海市静安区南京西路1266号仓库', 'admin', 1, 'admin', '2026-12-02'),
  ('CH2026-1202', '2026-12-06', 'C002', '李明', '西裤整批出货', '杭州市下城区中山北路88号', 'admin', 1, 'admin', '2026-12-06'),
  ('CH2026-1203', '2026-12-11', 'C001', '李明', '连衣裙，待客户确认到货日期', '上海市静安区南京西路1266号仓库', 'admin', 0, NULL, NULL);
INSERT INTO TShipmentD (BillCode, ItemCode, StyleCode, StyleQty, StylePrice, POItemCode) VALUES
  ('CH2026-1201', '19', 'ST001', 810, 48.5, '1'),
  ('CH2026-1202', '20', 'ST004', 500, 120.0, '4'),
  ('CH2026-1203', '21', 'ST003', 480, 86.0, '2');
INSERT INTO TInvoiceH (BillCode, BillDate, CompanyCode, EmployeeCode, Remark, CurrencyCode, CurrencyExchangeRate, Prompt, Creater, Checked, Checker, CheckDate) VALUES
  ('FP2026-1201', '2026-12-03', 'C001', '李明', '增值税专用发票', 'RMB', 1, '2027-01-02', 'admin', 1, 'admin', '2026-12-03'),
  ('FP2026-1202', '2026-12-08', 'C004', '李明', 'Commercial invoice, FOB Shanghai', 'USD', 7.1, '2027-01-08', 'admin', 0, NULL, NULL);
INSERT INTO TInvoiceD (BillCode, ItemCode, StyleCode, StyleQty, StylePrice, POItemCode) VALUES
  ('FP2026-1201', '22', 'ST001', 810, 48.5, '1'),
  ('FP2026-1202', '23', 'ST002', 2000, 3.2, '3');
INSERT INTO TPackingH (BillCode, BillDate, MfrBillCode, StyleCode, StyleQty, BoxQty, BoxLabel, DeliveryDate, DeliveryAddress, Remark, Creater, Checked) VALUES
  ('ZX2026-1201', '2026-12-12', 'SC2026001', 'ST001', 720, 36, 'MJ-26W-118 / MADE IN CHINA', '2026-12-18', '上海市静安区南京西路1266号仓库',
   '每箱20件，单色单码混装；箱唛两侧各贴一张。', 'admin', 0);
INSERT INTO TPackingD (ItemCode, BillCode, ItemOrder, BeginBoxNo, EndBoxNo, Spec, ColorCode, Size1, Size2, Size3, Size4, Size5, EstimateWeight, TrueWeight, BoxLength, BoxWidth, BoxHeight) VALUES
  ('1', 'ZX2026-1201', 1, 1, 15, '60 X 40 X 35', '01', 40, 80, 100, 60, 20, 9.5, 8, 60, 40, 35),
  ('2', 'ZX2026-1201', 2, 16, 27, '60 X 40 X 35', '05', 30, 60, 80, 50, 20, 9.5, 8, 60, 40, 35),
  ('3', 'ZX2026-1201', 3, 28, 36, '60 X 40 X 35', '08', 20, 40, 60, 40, 20, 9.5, 8, 60, 40, 35);
INSERT INTO TSysSerial (SerialGroup, SerialValue) VALUES ('ItemCode', 23), ('TPackingDItemCode', 3)
  ON CONFLICT (SerialGroup) DO UPDATE SET SerialValue =
    CASE WHEN excluded.SerialValue > TSysSerial.SerialValue THEN excluded.SerialValue ELSE TSysSerial.SerialValue END;
