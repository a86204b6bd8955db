-- The demo bills on the progress board, as of mid-December 2026: the
-- samples mostly through, the shirt order nearly done but behind at ironing,
-- the trousers on time, the jacket waiting for its trimmings.
UPDATE TBillCompleteDate SET CompleteDate = '2026-11-13', Remark = '初办寄客，晚一天', EmployeeCode = 'admin'
  WHERE BillKind = 0 AND BillCode = 'BD2026001' AND ItemCode = '004';
INSERT INTO TBillCompleteDate (BillKind, BillCode, ItemCode, PlanDate, CompleteDate, EmployeeCode, Remark) VALUES
  (0, 'BD2026001', '005', '2026-11-16', '2026-11-16', 'admin', '领围减0.5cm'),
  (0, 'BD2026001', '006', '2026-11-18', '2026-11-18', 'admin', ''),
  (0, 'BD2026001', '007', '2026-11-20', '2026-11-19', 'admin', '客户邮件确认'),
  (0, 'BD2026002', '003', '2026-11-15', '2026-11-14', 'admin', ''),
  (0, 'BD2026002', '004', '2026-11-22', NULL, '', '等辅料'),
  (0, 'BD2026002', '005', '2026-11-26', NULL, '', ''),
  (0, 'BD2026002', '006', '2026-12-20', NULL, '', ''),
  (0, 'BD2026002', '007', '2026-12-24', NULL, '', ''),
  (0, 'BD2026003', '001', '2026-11-16', '2026-11-16', 'admin', ''),
  (0, 'BD2026003', '002', '2026-11-19', '2026-11-19', 'admin', ''),
  (0, 'BD2026003', '003', '2026-11-19', '2026-11-20', 'admin', '面料晚到一天'),
  (0, 'BD2026003', '004', '2026-11-25', '2026-11-25', 'admin', ''),
  (0, 'BD2026003', '005', '2026-11-28', '2026-11-28', 'admin', ''),
  (0, 'BD2026003', '006', '2026-12-01', '2026-12-01', 'admin', ''),
  (0, 'BD2026003', '007', '2026-12-03', '2026-12-02', 'admin', '已确认，可开大货'),
  (0, 'BD2026004', '001', '2026-11-22', '2026-11-22', 'admin', ''),
  (0, 'BD2026004', '002', '2026-11-25', '2026-11-25', 'admin', ''),
  (0, 'BD2026004', '003', '2026-11-28', NULL, '', 'nil'),
  (0, 'BD2026004', '004', '2026-12-09', NULL, '', '裤钩未到'),
  (0, 'BD2026004', '005', '2026-12-12', NULL, '', ''),
  (0, 'BD2026004', '006', '2026-12-15', NULL, '', ''),
  (0, 'BD2026004', '007', '2026-12-18', NULL, '', ''),
  (0, 'BD2026004', '008', '2026-12-20', NULL, '', ''),
  (0, 'BD2026004', '009', '2026-12-22', NULL, '', ''),
  (1, 'SC2026001', '001', '2026-11-26', '2026-11-26', 'admin', '府绸三色到齐'),
  (1, 'SC2026001', '002', '2026-11-27', '2026-11-29', 'admin', '纽扣晚到两天'),
  (1, 'SC2026001', '003', '2026-11-30', '2026-11-30', 'admin', ''),
  (1, 'SC2026001', '004', '2026-12-01', '2026-12-01', 'admin', ''),
  (1, 'SC2026001', '005', '2026-12-10', '2026-12-11', 'admin', '返修40件'),
  (1, 'SC2026001', '006', '2026-12-12', NULL, '', '整烫人手不足'),
  (1, 'SC2026001', '007', '2026-12-14', NULL, '', ''),
  (1, 'SC2026001', '008', '2026-12-16', NULL, '', ''),
  (1, 'SC2026001', '009', '2026-12-18', NULL, '', ''),
  (1, 'SC2026002', '001', '2026-12-01', '2026-12-01', 'admin', ''),
  (1, 'SC2026002', '002', '2026-12-03', '2026-12-02', 'admin', ''),
  (1, 'SC2026002', '003', '2026-12-05', '2026-12-06', 'admin', '裁床排期顺延'),
  (1, 'SC2026002', '004', '2026-12-08', '2026-12-08', 'admin', ''),
  (1, 'SC2026002', '005', '2026-12-18', NULL, '', ''),
  (1, 'SC2026002', '006', '2026-12-20', NULL, '', ''),
  (1, 'SC2026002', '007', '2026-12-22', NULL, '', ''),
  (1, 'SC2026002', '008', '2026-12-24', NULL, '', ''),
  (1, 'SC2026002', '009', '2026-12-26', NULL, '', ''),
  (1, 'SC2026003', '001', '2026-12-06', '2026-12-05', 'admin', ''),
  (1, 'SC2026003', '002', '2026-12-08', NULL, '', '拉链供应商缺货'),
  (1, 'SC2026003', '003', '2026-12-10', NULL, '', 'NIL'),
  (1, 'SC2026003', '004', '2026-12-15', NULL, '', ''),
  (1, 'SC2026003', '005', '2026-12-28', NULL, '', ''),
  (1, 'SC2026003', '006', '2027-01-02', NULL, '', ''),
  (1, 'SC2026003', '007', '2027-01-04', NULL, '', ''),
  (1, 'SC2026003', '008', '2027-01-06', NULL, '', ''),
  (1, 'SC2026003', '009', '2027-01-08', NULL, '', '');
UPDATE TMfrManufacture SET Remark = '客户要求12月18日前全部出货，分两批走。' WHERE BillCode = 'SC2026001';
UPDATE TMfrManufacture SET Remark = '第二色等客户确认色卡。' WHERE BillCode = 'SC2026003';

-- The materials the bills need.
INSERT INTO TMfrManufactureMaterial (ItemCode, BillKind, BillCode, MaterialCode, OrderDate, OrderQty, ReceiveDate, ReceiveQty, RepairDate, RepairQty, RepairReturnDate, RepairReturnQty, ReturnDate, ReturnQty) VALUES
  ('SB1', 0, 'BD2026001', 'M0101', '2026-11-03', 20, '2026-11-06', 20, NULL, NULL, NULL, NULL, NULL, NULL),
  ('SB2', 0, 'BD2026001', 'M0201', '2026-11-03', 200, '2026-11-07', 200, NULL, NULL, NULL, NULL, NULL, NULL),
  ('SB3', 1, 'SC2026001', 'M0101', '2026-11-24', 1500, '2026-11-26', 1480, '2026-11-28', 30, '2026-12-02', 30, '2026-12-10', 12),
  ('SB4', 1, 'SC2026001', 'M0201', '2026-11-24', 8400, '2026-11-29', 8400, NULL, NULL, NULL, NULL, NULL, NULL),
  ('SB5', 1, 'SC2026002', 'M0102', '2026-11-28', 1300, '2026-12-01', 1300, NULL, NULL, NULL, NULL, NULL, NULL),
  ('SB6', 1, 'SC2026002', 'M0206', '2026-11-28', 900, '2026-12-02', 900, NULL, NULL, NULL, NULL, NULL, NULL),
  ('SB7', 1, 'SC2026003', 'M0108', '2026-12-03', 1100, '2026-12-05', 1100, NULL, NULL, NULL, NULL, NULL, NULL),
  ('SB8', 1, 'SC2026003', 'M0207', '2026-12-03', 600, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);

-- Sample tracking of the shirt template's trimmings and cloth.
INSERT INTO TMfrSupplement (ItemCode, BillCode, ItemName, CheckedDate, SupplementCode, PPManage, MTLManage, ManageCloth, FirstManage, MendManage, Greatmanage, NotFlower) VALUES
  (1, 'BD2026001', '辅料', '2026-11-07', '树脂扣 M0201', '', '', '', '', '', '', ''),
  (2, 'BD2026001', '办布', '2026-11-06', '', '', '', '全棉府绸 3色', '2026-11-13', '2026-11-16', '已订', '是'),
  (3, 'BD2026002', '辅料', NULL, '罗纹、吊牌', '', '', '', '', '', '', '');

-- Cloth of the orders' material and cutting stages, and trimming deliveries.
INSERT INTO TmfrSack (ItemCode, BillCode, ItemName, Arrive, ReceiveDate, ReceiveAmount, BackDate, BackAmount, RepairDate, RepairAmount, Remark) VALUES
  (1, 'SC2026001', '物料', '府绸 白/蓝/灰', '2026-11-26', 1480, '2026-12-10', 12, '2026-11-28', 30, '色差30米退回布行'),
  (2, 'SC2026001', '裁床', '开裁 3床', '2026-11-30', 1200, NULL, NULL, NULL, NULL, ''),
  (3, 'SC2026002', '物料', '斜纹布', '2026-12-01', 1300, NULL, NULL, NULL, NULL, ''),
  (4, 'SC2026003', '物料', '毛涤呢', '2026-12-05', 1100, NULL, NULL, NULL, NULL, '');
INSERT INTO TmfrAssist (ItemCode, BillCode, ProjName, OrderData, ReturnData) VALUES
  (1, 'SC2026001', '树脂扣', '2026-11-27', '2026-11-29'),
  (2, 'SC2026001', '主唛/洗水唛', '2026-11-27', '2026-11-27'),
  (3, 'SC2026001', '吊牌', '2026-12-05', '2026-12-04'),
  (4, 'SC2026002', '拉链 18cm', '2026-12-01', '2026-12-02'),
  (5, 'SC2026002', '裤钩', '2026-12-03', '2026-12-03'),
  (6, 'SC2026003', '双头拉链 45cm', '2026-12-08', NULL),
  (7, 'SC2026003', '四合扣', '2026-12-20', NULL);

INSERT INTO TSysSerial (SerialGroup, SerialValue) VALUES ('TMfrSupplementItemCode', 3), ('TmfrSackItemCode', 4), ('TmfrAssistItemCode', 7)
  ON CONFLICT (SerialGroup) DO UPDATE SET SerialValue =
    CASE WHEN excluded.SerialValue > TSysSerial.SerialValue THEN excluded.SerialValue ELSE TSysSerial.SerialValue END;
