-- Five sale orders of the demo factory, each with its style lines, colour by
-- size quantities (colours of a style not ordered are kept at none),
-- measurements and notes; the first one approved.
INSERT INTO TSaleOrderH (BillCode, BillDate, CompanyCode, SettleModeCode, DeliveryTypeCode, DeliveryAddress, State, Content, Creater, Checked, Checker, CheckDate, Stopped, Completed, Gathering) VALUES
  ('SO2026-101', '2026-10-08', 'C001', '04', '01', '上海市静安区南京西路1266号仓库', '生产中', '交货前由客户QC验货，合格后出货；每款另留两件船样。', 'admin', 1, 'admin', '2026-10-10', 0, 0, 0),
  ('SO2026-102', '2026-10-15', 'C004', '05', '03', 'Tokyo Nihonbashi warehouse', '已下单', 'FOB上海，装船前七天通知。', 'admin', 0, NULL, NULL, 0, 0, 0),
  ('SO2026-103', '2026-10-22', 'C002', '02', '02', '杭州市下城区中山北路88号', '打样', '样衣确认后开始大货。', 'admin', 0, NULL, NULL, 0, 0, 0),
  ('SO2026-104', '2026-11-02', 'C007', '05', '03', 'Hamburg, Germany', '已下单', '信用证结算，单据齐全后议付。', 'admin', 0, NULL, NULL, 0, 0, 0),
  ('SO2026-105', '2026-11-18', 'C006', '01', '05', '客户自提', '待确认', '价格含税，月底前回签合同。', 'admin', 0, NULL, NULL, 0, 0, 0);
INSERT INTO TSaleOrderD (ItemCode, BillCode, StyleCode, StyleQty, StylePrice, CurrencyCode, CurrencyExchangeRate, DeliveryDate, FactureDesc, PackageDesc, AssistantMaterial, CustomerRequire, Remark) VALUES
  ('1', 'SO2026-101', 'ST001', 810, 48.5, 'RMB', 1, '2026-11-20', '门襟六粒扣，袖口双针', '单件入胶袋，二十件一箱', '纽扣18L，缝纫线配色', '胸围误差不超过1cm', ''),
  ('2', 'SO2026-101', 'ST003', 480, 86.0, 'RMB', 1, '2026-11-25', '腰部拼接白色装饰带', '挂装出货', '隐形拉链55cm', '拉链顺滑不卡', '面料先送样确认'),
  ('3', 'SO2026-102', 'ST002', 2000, 3.2, 'USD', 7.1, '2026-12-10', '罗纹领口，肩缝加固', '十件一胶袋', '领标、洗水标另附', '颜色按客供色卡', ''),
  ('4', 'SO2026-103', 'ST004', 500, 120.0, 'RMB', 1, '2026-12-05', '平脚口，前片单褶', '挂装', '工字扣、拉链客供', '裤长按尺寸表', ''),
  ('5', 'SO2026-103', 'ST005', 560, 95.0, 'RMB', 1, '2026-12-15', '可脱卸帽，防风面料', '单件入袋', '金属拉链开尾', '', '童装安全标准检验'),
  ('6', 'SO2026-104', 'ST001', 1040, 6.8, 'EUR', 7.7, '2027-01-10', '门襟六粒扣', '单件折叠入袋', '欧码吊牌', '需符合REACH', ''),
  ('7', 'SO2026-105', 'ST006', 840, 35.0, 'RMB', 1, '2026-12-28', '无钢圈，肩带可拆', '一件一盒', '肩带扣客供', '罩杯按样', ''),
  ('8', 'SO2026-105', 'ST002', 580, 28.0, 'RMB', 1, '2027-01-05', '罗纹领口', '十件一袋', '', '', '加印客户LOGO');
INSERT INTO TSaleOrderCSQty (ItemCode, BillCode, DetailItemCode, ItemOrder, ColorCode, Size1, Size2, Size3, Size4, Size5, Size6, Size7, Size8, Size9, Size10, Size11, Size12, Size13, Size14, Size15, Size16, Size17, Size18, Size19, Size20, Size21, Size22, Size23, Size24) VALUES
  ('1', 'SO2026-101', '1', 1, '01', 40, 80, 120, 80, 40, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  ('2', 'SO2026-101', '1', 2, '05', 30, 60, 90, 60, 30, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  ('3', 'SO2026-101', '1', 3, '08', 20, 40, 60, 40, 20, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  ('4', 'SO2026-101', '2', 1, '04', 50, 100, 100, 50, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  ('5', 'SO2026-101', '2', 2, '02', 30, 60, 60, 30, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  ('6', 'SO2026-102', '3', 1, '01', 100, 200, 200, 150, 100, 50, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  ('7', 'SO2026-102', '3', 2, '02', 100, 200, 200, 150, 100, 50, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  ('8', 'SO2026-102', '3', 3, '03', 50, 100, 100, 80, 50, 20, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  ('9', 'SO2026-103', '4', 1, '02', 20, 40, 60, 60, 40, 20, 10, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  ('10', 'SO2026-103', '4', 2, '04', 20, 40, 60, 60, 40, 20, 10, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  ('11', 'SO2026-103', '5', 1, '03', 30, 50, 60, 60, 50, 30, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  ('12', 'SO2026-103', '5', 2, '10', 30, 50, 60, 60, 50, 30, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  ('13', 'SO2026-104', '6', 1, '01', 60, 120, 160, 120, 60, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  ('14', 'SO2026-104', '6', 2, '05', 60, 120, 160, 120, 60, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  ('15', 'SO2026-105', '7', 1, '06', 50, 100, 100, 50, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  ('16', 'SO2026-105', '7', 2, '08', 50, 100, 100, 50, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  ('17', 'SO2026-105', '7', 3, '02', 40, 80, 80, 40, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  ('18', 'SO2026-105', '8', 1, '09', 80, 160, 160, 100, 60, 20, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  ('19', 'SO2026-102', '3', 4, '09', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  ('20', 'SO2026-103', '4', 3, '09', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  ('21', 'SO2026-103', '5', 3, '07', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  ('22', 'SO2026-104', '6', 3, '08', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  ('23', 'SO2026-105', '8', 2, '01', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  ('24', 'SO2026-105', '8', 3, '02', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  ('25', 'SO2026-105', '8', 4, '03', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);
INSERT INTO TSaleOrderSizeRequire (ItemCode, BillCode, DetailItemCode, ItemOrder, PartName, Size1, Size2, Size3, Size4, Size5, Size6, Size7, Size8, Size9, Size10, Size11, Size12, Size13, Size14, Size15, Size16, Size17, Size18, Size19, Size20, Size21, Size22, Size23, Size24) VALUES
  ('1', 'SO2026-101', '1', 1, '胸围', '96', '100', '104', '108', '112', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', ''),
  ('2', 'SO2026-101', '1', 2, '衣长', '66', '68', '70', '72', '74', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', ''),
  ('3', 'SO2026-101', '2', 1, '胸围', '96', '100', '104', '108', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', ''),
  ('4', 'SO2026-101', '2', 2, '衣长', '66', '68', '70', '72', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', ''),
  ('5', 'SO2026-102', '3', 1, '胸围', '96', '100', '104', '108', '112', '116', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', ''),
  ('6', 'SO2026-102', '3', 2, '衣长', '66', '68', '70', '72', '74', '76', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', ''),
  ('7', 'SO2026-103', '4', 1, '胸围', '96', '100', '104', '108', '112', '116', '120', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', ''),
  ('8', 'SO2026-103', '4', 2, '衣长', '66', '68', '70', '72', '74', '76', '78', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', ''),
  ('9', 'SO2026-103', '5', 1, '胸围', '96', '100', '104', '108', '112', '116', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', ''),
  ('10', 'SO2026-103', '5', 2, '衣长', '66', '68', '70', '72', '74', '76', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', ''),
  ('11', 'SO2026-104', '6', 1, '胸围', '96', '100', '104', '108', '112', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', ''),
  ('12', 'SO2026-104', '6', 2, '衣长', '66', '68', '70', '72', '74', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', ''),
  ('13', 'SO2026-105', '7', 1, '胸围', '96', '100', '104', '108', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', ''),
  ('14', 'SO2026-105', '7', 2, '衣长', '66', '68', '70', '72', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', ''),
  ('15', 'SO2026-105', '8', 1, '胸围', '96', '100', '104', '108', '112', '116', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', ''),
  ('16', 'SO2026-105', '8', 2, '衣长', '66', '68', '70', '72', '74', '76', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '');
-- The demo rows' numbers are taken from their serial groups.
INSERT INTO TSysSerial (SerialGroup, SerialValue) VALUES ('TSaleOrderDItemCode', 8), ('TSaleOrderCSQtyItemCode', 25), ('TSaleOrderSizeRequireItemCode', 16)
  ON CONFLICT (SerialGroup) DO UPDATE SET SerialValue =
    CASE WHEN excluded.SerialValue > TSysSerial.SerialValue THEN excluded.SerialValue ELSE TSysSerial.SerialValue END;
