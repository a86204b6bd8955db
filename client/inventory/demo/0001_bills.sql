-- A month of material bills of the demo factory: fabric, buttons and thread
-- ordered, received, issued to the three production orders, a transfer to
-- the semi-finished store, a stock-count adjustment and a conversion of
-- buttons into gross. All are approved but the zip order and the last issue;
-- the ledger and payables rows are what their approval posted.
INSERT INTO TMtrPurchaseOrderH (BillCode, BillDate, CompanyCode, DeliveryDate, DeliveryAddress, Completed, Stopped, EmployeeCode, Remark, Creater, Checked, Checker, CheckDate) VALUES
  ('CG2026-1101', '2026-11-14 09:20:00', 'S001', '2026-11-20 00:00:00', '恒达制衣一厂面料仓', 0, 0, '王建国', '衬衫、裤子面料', 'admin', 1, 'admin', '2026-11-14 00:00:00'),
  ('CG2026-1102', '2026-11-16 10:05:00', 'S002', '2026-11-22 00:00:00', '恒达制衣一厂辅料仓', 0, 0, '王建国', '纽扣与缝纫线', 'admin', 1, 'admin', '2026-11-16 00:00:00'),
  ('CG2026-1201', '2026-12-10 14:40:00', 'S004', '2026-12-17 00:00:00', '恒达制衣一厂辅料仓', 0, 0, '王建国', '夹克拉链，待审核', 'admin', 0, NULL, NULL);
INSERT INTO TMtrPurchaseOrderD (ItemCode, BillCode, MaterialCode, ColorCode, Unit, UnitType, UnitRate, MaterialQty, MaterialPrice, ROItemCode) VALUES
  ('1', 'CG2026-1101', 'M0101', '01', '米', '0', 1, 3000, 8.50, NULL),
  ('2', 'CG2026-1101', 'M0102', '07', '米', '0', 1, 2000, 12.00, NULL),
  ('3', 'CG2026-1102', 'M0201', '01', '粒', '0', 1, 20000, 0.08, NULL),
  ('5', 'CG2026-1102', 'M0211', '01', '筒', '0', 1, 300, 6.50, NULL),
  ('6', 'CG2026-1201', 'M0206', '02', '条', '0', 1, 2000, 0.65, NULL);
INSERT INTO TMtrPurchaseReceiveH (BillCode, BillDate, CompanyCode, WareHouseCode, MfrBillCode, EmployeeCode, Remark, Creater, Checked, Checker, CheckDate) VALUES
  ('SL2026-1101', '2026-11-20 15:10:00', 'S001', 'WH01', 'SC2026001', '王建国', '斜纹布先到1200米', 'admin', 1, 'admin', '2026-11-20 00:00:00'),
  ('SL2026-1102', '2026-11-22 11:30:00', 'S002', 'WH02', '', '王建国', '', 'admin', 1, 'admin', '2026-11-22 00:00:00');
INSERT INTO TMtrPurchaseReceiveD (ItemCode, BillCode, MaterialCode, ColorCode, Unit, UnitType, UnitRate, MaterialQty, MaterialPrice, POItemCode) VALUES
  ('7', 'SL2026-1101', 'M0101', '01', '米', '0', 1, 3000, 8.50, '1'),
  ('8', 'SL2026-1101', 'M0102', '07', '米', '0', 1, 1200, 12.00, '2'),
  ('9', 'SL2026-1102', 'M0201', '01', '粒', '0', 1, 20000, 0.08, '3'),
  ('10', 'SL2026-1102', 'M0211', '01', '筒', '0', 1, 300, 6.50, '5');
INSERT INTO TMtrManufDrawH (BillCode, BillDate, WareHouseCode, WorkClassCode, MfrBillCode, EmployeeCode, Remark, Creater, Checked, Checker, CheckDate) VALUES
  ('LL2026-1201', '2026-11-26 08:30:00', 'WH01', 'W01', 'SC2026001', '孙海涛', '衬衫裁剪用布', 'admin', 1, 'admin', '2026-11-26 00:00:00'),
  ('LL2026-1202', '2026-11-28 08:45:00', 'WH02', 'W02', 'SC2026001', '周丽', '衬衫纽扣、缝纫线', 'admin', 1, 'admin', '2026-11-28 00:00:00'),
  ('LL2026-1203', '2026-12-02 09:00:00', 'WH01', 'W01', 'SC2026002', '孙海涛', '裤子裁剪用布', 'admin', 1, 'admin', '2026-12-02 00:00:00'),
  ('LL2026-1204', '2026-12-11 08:50:00', 'WH01', 'W01', 'SC2026003', '孙海涛', '夹克里布，待审核', 'admin', 0, NULL, NULL);
INSERT INTO TMtrManufDrawD (ItemCode, BillCode, MaterialCode, ColorCode, Unit, UnitType, UnitRate, MaterialQty) VALUES
  ('11', 'LL2026-1201', 'M0101', '01', '米', '0', 1, 1800),
  ('12', 'LL2026-1202', 'M0201', '01', '粒', '0', 1, 8400),
  ('13', 'LL2026-1202', 'M0211', '01', '筒', '0', 1, 60),
  ('14', 'LL2026-1203', 'M0102', '07', '米', '0', 1, 1000),
  ('15', 'LL2026-1204', 'M0101', '01', '米', '0', 1, 900);
INSERT INTO TMtrTransferH (BillCode, BillDate, OutWareHouseCode, InWareHouseCode, EmployeeCode, Remark, Creater, Checked, Checker, CheckDate) VALUES
  ('DB2026-1201', '2026-12-04 16:00:00', 'WH02', 'WH04', '冯小军', '缝纫线移到车间旁', 'admin', 1, 'admin', '2026-12-04 00:00:00');
INSERT INTO TMtrTransferD (ItemCode, BillCode, MaterialCode, ColorCode, Unit, UnitType, UnitRate, MaterialQty) VALUES
  ('16', 'DB2026-1201', 'M0211', '01', '筒', '0', 1, 40);
INSERT INTO TMtrAdjustH (BillCode, BillDate, WareHouseCode, EmployeeCode, Remark, Creater, Checked, Checker, CheckDate) VALUES
  ('TZ2026-1201', '2026-12-08 17:30:00', 'WH01', '王建国', '月中盘点短少', 'admin', 1, 'admin', '2026-12-08 00:00:00');
INSERT INTO TMtrAdjustD (ItemCode, BillCode, MaterialCode, ColorCode, Unit, UnitType, UnitRate, MaterialQty, MaterialPrice) VALUES
  ('17', 'TZ2026-1201', 'M0101', '01', '米', '0', 1, -12.5, 8.50);
INSERT INTO TMtrConvertH (BillCode, BillDate, WareHouseCode, EmployeeCode, Remark, Creater, Checked, Checker, CheckDate) VALUES
  ('ZH2026-1201', '2026-12-09 10:15:00', 'WH02', '王建国', '散装纽扣按罗装袋', 'admin', 1, 'admin', '2026-12-09 00:00:00');
INSERT INTO TMtrConvertD (ItemCode, BillCode, MaterialCode, ColorCode, UnitBefore, UnitTypeBefore, UnitAfter, UnitTypeAfter, UnitRate, WasteRate, MaterialQtyBefore, MaterialQtyAfter) VALUES
  ('18', 'ZH2026-1201', 'M0201', '01', '粒', '0', '罗', '1', 144, 2, 1440, 9.80);

INSERT INTO TStorageDetail (BillType, ItemCode, BillCode, BillDate, WareHouseCode, MaterialCode, ColorCode, Unit, UnitType, UnitRate, MaterialQty, MaterialPrice) VALUES
  (1, '7', 'SL2026-1101', '2026-11-20 15:10:00', 'WH01', 'M0101', '01', '米', '0', 1, 3000, 8.50),
  (1, '8', 'SL2026-1101', '2026-11-20 15:10:00', 'WH01', 'M0102', '07', '米', '0', 1, 1200, 12.00),
  (1, '9', 'SL2026-1102', '2026-11-22 11:30:00', 'WH02', 'M0201', '01', '粒', '0', 1, 20000, 0.08),
  (1, '10', 'SL2026-1102', '2026-11-22 11:30:00', 'WH02', 'M0211', '01', '筒', '0', 1, 300, 6.50),
  (3, '11', 'LL2026-1201', '2026-11-26 08:30:00', 'WH01', 'M0101', '01', '米', '0', 1, -1800, 8.50),
  (3, '12', 'LL2026-1202', '2026-11-28 08:45:00', 'WH02', 'M0201', '01', '粒', '0', 1, -8400, 0.08),
  (3, '13', 'LL2026-1202', '2026-11-28 08:45:00', 'WH02', 'M0211', '01', '筒', '0', 1, -60, 6.50),
  (3, '14', 'LL2026-1203', '2026-12-02 09:00:00', 'WH01', 'M0102', '07', '米', '0', 1, -1000, 12.00),
  (7, '16', 'DB2026-1201', '2026-12-04 16:00:00', 'WH02', 'M0211', '01', '筒', '0', 1, -40, 6.50),
  (8, '16', 'DB2026-1201', '2026-12-04 16:00:00', 'WH04', 'M0211', '01', '筒', '0', 1, 40, 6.50),
  (9, '17', 'TZ2026-1201', '2026-12-08 17:30:00', 'WH01', 'M0101', '01', '米', '0', 1, -12.5, 8.50),
  (10, '18', 'ZH2026-1201', '2026-12-09 10:15:00', 'WH02', 'M0201', '01', '粒', '0', 144, -1440, 0.08),
  (9, '18', 'ZH2026-1201', '2026-12-09 10:15:00', 'WH02', 'M0201', '01', '罗', '1', 144, 9.80, 0);
INSERT INTO TPayableDetail (BillType, BillCode, BillDate, CompanyCode, PrePayAmount, PayableAmount, PaidAmount) VALUES
  ('1', 'SL2026-1101', '2026-11-20 15:10:00', 'S001', 0, 39900.00, 0),
  ('1', 'SL2026-1102', '2026-11-22 11:30:00', 'S002', 0, 3550.00, 0);
INSERT INTO TSysSerial (SerialGroup, SerialValue) VALUES ('ItemCode', 18)
  ON CONFLICT (SerialGroup) DO UPDATE SET SerialValue =
    CASE WHEN excluded.SerialValue > TSysSerial.SerialValue THEN excluded.SerialValue ELSE TSysSerial.SerialValue END;
